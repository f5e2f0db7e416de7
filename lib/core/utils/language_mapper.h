#pragma once

#include <QString>

namespace quillora {

// Converts language codes between the forms the speech engines, the settings and the
// system speech output take. Unknown codes pass through unchanged.
class LanguageMapper {
public:
    // Two-letter form for Whisper-style engines; three-letter codes are mapped back.
    static QString toWhisperFormat(const QString& code);
    // Three-letter form for engines that take ISO 639-2/3.
    static QString toElevenLabsFormat(const QString& code);
    // Two-letter form from a three-letter code or a locale id ("sk_SK").
    static QString toIso1(const QString& code);
    // Locale id for system speech output ("sk" -> "sk_SK", unknown "xx" -> "xx_XX").
    static QString toLocaleId(const QString& code);
};

}  // namespace quillora
