/*
 * Turns the outcome of an automatic transcription into text by a switch over its values.
 */
#include "core/notes/models/auto_transcribe_result.h"

namespace quillora {

QString autoTranscribeResultText(AutoTranscribeResult result) {
    // The start value answers for a number outside the enum; with no default label, compilers can
    // warn of a forgotten enumerator.
    const char* name = "error";
    switch (result) {
    case AutoTranscribeResult::disabled: name = "disabled"; break;
    case AutoTranscribeResult::noApiKey: name = "noApiKey"; break;
    case AutoTranscribeResult::noEngine: name = "noEngine"; break;
    case AutoTranscribeResult::alreadyQueued: name = "alreadyQueued"; break;
    case AutoTranscribeResult::enqueued: name = "enqueued"; break;
    case AutoTranscribeResult::error: name = "error"; break;
    }
    return QStringLiteral("AutoTranscribeResult.") + QLatin1String(name);
}

}  // namespace quillora
