#pragma once

#include <QString>

#include "core/database/tables/writing_styles_table.h"

namespace quillora {

class L10n;

// What a writing style is called and how it is described on screen. The rows of the
// built-in styles keep their English name and prompt (the prompt is what the model
// reads); while a built-in row still holds the name and prompt it shipped with, the
// screen shows the catalogue's name and description of that style in the interface's
// language. A style the user made, or a built-in one whose name or prompt the user
// changed, shows its own text: the name as written, the prompt on one line.
class WritingStyleTexts {
public:
    // The catalogue key of the style's name, or empty when the row's own name is shown.
    static QString nameKey(const WritingStyle& style);
    // The catalogue key of the style's description, or empty when its prompt is shown.
    static QString descriptionKey(const WritingStyle& style);

    static QString name(const WritingStyle& style, const L10n& l10n);
    static QString description(const WritingStyle& style, const L10n& l10n);
    // The prompt with every run of white space made one space.
    static QString promptOnOneLine(const QString& prompt);

    // "builtin-clear-simple" -> "builtInStyleClearSimple": the name's key; the
    // description's key adds "Desc".
    static QString keyOf(const QString& builtInId);
};

}  // namespace quillora
