#pragma once

#include <QString>
#include <QStringList>

class QQuickItem;

namespace quillora::test {

// Texts on a screen that speak another interface language than the one under test:
//  - a text that another language's catalogue gives (whole, or holding the longest fixed
//    part of one of its messages with parameters, plural forms included) while the
//    language under test gives no such text;
//  - a text with a letter of the Slovak alphabet that the language under test does not
//    write (a leftover fixed-language literal that no catalogue holds).
// Names kept the same in every language (providers, the languages' own names) are in
// every language's catalogue, so they never count. Texts the test itself put on the
// screen as user data are passed in `allowed`.
class ForeignTextAudit {
public:
    // One line per such text: the text and why it is foreign.
    static QStringList foreignTexts(const QStringList& shown, const QString& code, const QStringList& allowed = {});
    // The same for every visible text item below `root` (icons, drawn from their names in
    // the icon font, are no text to read): one line per item.
    static QStringList foreignTexts(QQuickItem* root, const QString& code, const QStringList& allowed = {});
};

}  // namespace quillora::test
