#pragma once

#include <QString>

namespace quillora {

// Maps deprecated language subtags of the IANA Language Subtag Registry to their
// preferred values ("iw" -> "he"); every other code is its own normal form.
class LanguageCodeNormalizer {
public:
    static QString normalize(const QString& languageCode);
    // Number of deprecated codes the table knows.
    static int tableSize();
};

}  // namespace quillora
