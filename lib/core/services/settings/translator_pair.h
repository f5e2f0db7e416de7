#pragma once

#include <QString>

namespace quillora {

// The interpreter's two languages and whether it detects which one is spoken.
struct TranslatorPair {
    bool autoDetect = false;
    QString langA;
    QString langB;
    friend bool operator==(const TranslatorPair&, const TranslatorPair&) = default;
};

}  // namespace quillora
