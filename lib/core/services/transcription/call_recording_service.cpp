/*
 * Recognises the header block and cuts it out of a transcript; the receiver must be the text's
 * very first character, and the cut ends after the first closing rule found.
 */
#include "core/services/transcription/call_recording_service.h"

namespace quillora {

namespace {

const QString kReceiver = QString::fromUtf8("\xF0\x9F\x93\x9E");     // U+1F4DE
const QString kRuleEnd = QString::fromUtf8("\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\n");  // three U+2500, line feed

}  // namespace

bool CallRecordingService::hasCallInfoHeader(const std::optional<QString>& text) {
    return text && text->startsWith(kReceiver);
}

std::optional<QString> CallRecordingService::extractCallInfoHeader(const std::optional<QString>& text) {
    if (!hasCallInfoHeader(text)) return std::nullopt;
    const qsizetype at = text->indexOf(kRuleEnd);
    // A receiver with no rule after it gives nothing, not the whole text.
    if (at < 0) return std::nullopt;
    return text->left(at + kRuleEnd.size());
}

}  // namespace quillora
