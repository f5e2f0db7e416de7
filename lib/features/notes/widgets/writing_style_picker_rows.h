#pragma once

#include <QList>
#include <QVariantList>

#include "core/database/tables/writing_styles_table.h"

namespace quillora {

// The style picker's rows, in the order read: id, name, nameKey (the catalogue key of a
// built-in style's shown name, empty when its own name is shown; see WritingStyleTexts),
// icon, language (the output language in upper case, empty for none) and builtIn.
class WritingStylePickerRows {
public:
    static QVariantList from(const QList<WritingStyle>& styles);
};

}  // namespace quillora
