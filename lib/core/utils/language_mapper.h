#pragma once

#include <QString>

namespace quillora {

// Converts language codes between the forms the speech engines and the settings take.
// Unknown codes pass through unchanged.
class LanguageMapper {
public:
    // Two-letter form from a three-letter code or a locale id ("sk_SK").
    static QString toIso1(const QString& code);
};

}  // namespace quillora
