#pragma once

#include <QString>
#include <optional>

namespace quillora {

// The two people of the interpreter: `a` is the user (the lower half), `b` the other person.
enum class TranslatorSide { a, b };

inline QString translatorSideName(TranslatorSide side) {
    return side == TranslatorSide::a ? QStringLiteral("a") : QStringLiteral("b");
}
inline TranslatorSide otherSide(TranslatorSide side) {
    return side == TranslatorSide::a ? TranslatorSide::b : TranslatorSide::a;
}

// One exchange as the screen shows it.
struct TranslatorTurn {
    TranslatorSide side = TranslatorSide::a;
    QString original;
    QString translated;
    bool pending = false;  // the translation is still under way
    std::optional<QString> error;
};

}  // namespace quillora
