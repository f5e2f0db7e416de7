#pragma once

#include <QString>
#include <QStringList>

class QQuickItem;

namespace quillora::test {

// Texts on a screen that belong to another interface language: a visible text that
// another language's catalogue gives (whole, or the longest fixed part of a message with
// text parameters) while the screen's own language has no such text. Names kept the
// same in every language (providers, the languages' own names) are in every language's
// catalogue, so they never count.
class ForeignTextAudit {
public:
    // One line per such text: the text and the languages it was found in.
    static QStringList otherLanguageTexts(QQuickItem* root, const QString& code);
    // The same for a list of texts (the check itself, without a screen).
    static QStringList otherLanguageTexts(const QStringList& shown, const QString& code);

    // Texts on a rendered screen that speak another language than the one under test: a text
    // that is a whole catalogue wording of English or Slovak where the language under test
    // words the same member differently, or a text with letters of the Slovak alphabet that
    // the language under test does not write (texts the test itself put there as user data
    // are passed in `allowed`).
    static QStringList foreignTexts(QQuickItem* root, const QString& code, const QStringList& allowed = {});
    // The same check on one text.
    static bool isForeign(const QString& text, const QString& code);
};

}  // namespace quillora::test
