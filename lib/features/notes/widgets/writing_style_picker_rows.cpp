#include "features/notes/widgets/writing_style_picker_rows.h"

#include <QVariantMap>

namespace quillora {

QVariantList WritingStylePickerRows::from(const QList<WritingStyle>& styles) {
    QVariantList rows;
    for (const WritingStyle& style : styles)
        rows << QVariantMap{{"id", style.id},
                            {"name", style.name},
                            {"icon", style.icon},
                            {"language", style.outputLanguage.value_or(QString()).trimmed().toUpper()},
                            {"builtIn", style.isBuiltIn}};
    return rows;
}

}  // namespace quillora
