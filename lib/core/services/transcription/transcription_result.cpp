/*
 * Builds the one-line log text of a transcription result; the multi-argument arg() substitutes in
 * one pass, so a "%1" inside the transcript stays literal.
 */
#include "core/services/transcription/transcription_result.h"

namespace quillora {

QString TranscriptionResult::toString() const {
    return QStringLiteral("TranscriptionResult(provider: %1, text: \"%2...\", lang: %3, duration: %4ms%5)")
        .arg(transcriptionProviderName(provider), text.left(30), language, QString::number(durationMs),
             isFallback ? QStringLiteral(", FALLBACK") : QString());
}

}  // namespace quillora
