#pragma once

#include <QString>
#include <optional>

namespace quillora {

// The language field each cloud engine sends, or nothing when the engine should detect
// the language itself ("auto" or no language chosen).
class SpeechToTextLanguage {
public:
    // Two-letter code for the Whisper-style endpoints.
    static std::optional<QString> whisperField(const QString& language);
    // Three-letter code for ElevenLabs.
    static std::optional<QString> elevenLabsField(const QString& language);
};

}  // namespace quillora
