#pragma once

#include <QString>

namespace quillora {

// Colours are stored as hexadecimal text and read as ARGB with "FF" in front, so six
// digits give an opaque colour; unreadable text gives the default indigo.
class ArgbColor {
public:
    static constexpr quint32 defaultColor = 0xFF6366F1;

    // `logTag` names the kind of colour ("Project", "Tag") in the diagnostic line.
    static quint32 parse(const QString& hexDigits, const QString& originalText, const QString& logTag);
};

}  // namespace quillora
