/*
 * Turns each writing style into a map for the picker, keeping the order and leaving none out.
 */
#include "features/notes/widgets/writing_style_picker_rows.h"

#include <QVariantMap>

#include "core/notes/models/writing_style_texts.h"

namespace quillora {

// The language is trimmed and put in upper case, so " sk " becomes "SK"; a style without one gets
// an empty text.
QVariantList WritingStylePickerRows::from(const QList<WritingStyle>& styles) {
    QVariantList rows;
    for (const WritingStyle& style : styles)
        rows << QVariantMap{{"id", style.id},
                            {"name", style.name},
                            {"nameKey", WritingStyleTexts::nameKey(style)},
                            {"icon", style.icon},
                            {"language", style.outputLanguage.value_or(QString()).trimmed().toUpper()},
                            {"builtIn", style.isBuiltIn}};
    return rows;
}

}  // namespace quillora
