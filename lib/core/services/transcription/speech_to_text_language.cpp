/*
 * Turns the chosen language into the value of a provider's language field, giving nothing for an
 * empty code or "auto" so that the field can be left out.
 */
#include "core/services/transcription/speech_to_text_language.h"

#include "core/utils/language_mapper.h"

namespace quillora {

namespace {

// The match is exact and case-sensitive: "Auto" counts as a language.
bool meansDetect(const QString& code) { return code.isEmpty() || code == QLatin1String("auto"); }

}  // namespace

std::optional<QString> SpeechToTextLanguage::whisperField(const QString& language) {
    if (meansDetect(language)) return std::nullopt;
    return LanguageMapper::toWhisperFormat(language);
}

std::optional<QString> SpeechToTextLanguage::elevenLabsField(const QString& language) {
    if (meansDetect(language)) return std::nullopt;
    return LanguageMapper::toElevenLabsFormat(language);
}

}  // namespace quillora
