#pragma once

#include <QString>

namespace quillora {

// What `HomeController::autoTranscribeIfEnabled` did with a new note.
enum class AutoTranscribeResult { disabled, noApiKey, alreadyQueued, enqueued, error };

// "AutoTranscribeResult.<name>".
QString autoTranscribeResultText(AutoTranscribeResult result);

}  // namespace quillora
