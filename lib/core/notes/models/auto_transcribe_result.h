#pragma once

#include <QString>

namespace quillora {

// What `HomeController::autoTranscribeIfEnabled` did with a new note. `noEngine`: no
// transcription engine is chosen, so the note stays a recording.
enum class AutoTranscribeResult { disabled, noApiKey, noEngine, alreadyQueued, enqueued, error };

// "AutoTranscribeResult.<name>".
QString autoTranscribeResultText(AutoTranscribeResult result);

}  // namespace quillora
