#pragma once

#include <QString>

namespace quillora {

// What a Groq API key looks like: the issuer's prefix and at least 40 ASCII letters or
// digits, nothing else. Text taken from a clipboard is trimmed first.
class GroqKeyPattern {
public:
    static inline const QString prefix = QStringLiteral("gsk_");
    static constexpr int minimumBodyLength = 40;

    // Whether the trimmed `text` is a whole key.
    static bool matches(const QString& text);
    // The field's hint: the prefix and three dots.
    static QString hint() { return prefix + QStringLiteral("..."); }
};

}  // namespace quillora
