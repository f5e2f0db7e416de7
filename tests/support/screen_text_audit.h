#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class QQuickItem;

namespace quillora::test {

// What a person would see wrong in the texts of a rendered screen: characters drawn as
// empty boxes because no installed font has them, and texts cut off by their item, the
// window or a clipping parent.
class ScreenTextAudit {
public:
    struct Shaping {
        QStringList families;  // the fonts that drew the text, fallbacks included
        QString missing;       // the characters that got no glyph (drawn as a box)
    };

    // Shapes `text` as Qt Quick's text items do (the same font and font fallback) and
    // tells which fonts draw it and which characters none of them has.
    static Shaping shape(const QString& text, const QFont& font);

    // Every visible text item below `root` (Text, Label, TextEdit, TextInput).
    static QList<QQuickItem*> textItems(QQuickItem* root);

    // One line per text item whose characters include one that no font draws.
    static QStringList missingGlyphs(QQuickItem* root);

    // One line per text item that does not fit: wider or taller than its item while not
    // elided on purpose, truncated without an elide mode, or reaching outside the window
    // or a clipping parent. Scrolling editors (TextEdit, TextInput) are left out.
    static QStringList clippedTexts(QQuickItem* root);

    // The character drawn alone in `font`, black on white, the size of a glyph box.
    static QImage renderCharacter(char32_t character, const QFont& font);

    // A code point that no installed font draws (the last of private-use plane 15; the
    // icon font covers the end of plane 16), whose rendering is the box a missing glyph
    // shows.
    static constexpr char32_t kMissingCodePoint = 0xFFFFD;

    // A short description of an item for failure messages: objectName or class, and text.
    static QString describe(const QQuickItem* item);
};

}  // namespace quillora::test
