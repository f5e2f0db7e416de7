#pragma once

#include <QString>
#include <QStringList>

class QQuickItem;

namespace quillora::test {

// Texts on a rendered screen that speak another language than the one under test: a text
// that is a whole catalogue wording of English or Slovak where the language under test
// words the same member differently, or a text with letters of the Slovak alphabet that
// the language under test does not write (texts the test itself put there as user data
// are passed in `allowed`).
class ForeignTextAudit {
public:
    static QStringList foreignTexts(QQuickItem* root, const QString& code, const QStringList& allowed = {});
    // The same check on one text.
    static bool isForeign(const QString& text, const QString& code);
};

}  // namespace quillora::test
