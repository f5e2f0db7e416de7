#pragma once

#include <QString>
#include <QStringList>

namespace quillora::test {

// Finds texts written into QML for a person to read instead of taken from the catalogue:
// a string literal with letters given to a property that shows text (`text`,
// `placeholderText`, `title`, `ToolTip.text`, `Accessible.name`, a model entry's `label`,
// ...). Not counted: a catalogue key handed to `l10n.tr` or `l10n.t[...]`, a value the
// binding compares with, and the names that read the same in every language.
class ShownLiteralScan {
public:
    // "path:line: text" for each such literal of the QML `source`; `path` is relative to lib/.
    static QStringList findings(const QString& path, const QString& source);
    // The property a literal is given to, from the code of its statement before it;
    // empty when the literal is a key, a compared value or no property's value.
    static QString shownProperty(const QString& statement);
};

}  // namespace quillora::test
