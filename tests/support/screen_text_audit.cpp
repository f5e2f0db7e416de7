/*
 * Walks a rendered item tree and reports text that a person could not read properly. textItems
 * gathers the shown text items; missingGlyphs shapes their text one character at a time, and
 * clippedTexts compares their measured content and boxes with the space they have. Items are
 * recognised by class name and read through properties, so no private Qt Quick headers are needed.
 * An empty list means that nothing was found.
 */
#include "support/screen_text_audit.h"

#include <QGlyphRun>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QSet>
#include <QTextDocument>
#include <QTextLayout>

namespace quillora::test {
namespace {

constexpr qreal kTolerance = 1.0;  // layout rounding, in logical pixels

// Matches derived classes too, such as the Label of Qt Quick Controls.
bool isDisplayText(const QQuickItem* item) { return item->inherits("QQuickText"); }

bool isEditor(const QQuickItem* item) { return item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput"); }

// isVisible already takes the ancestors into account, but opacity is each item's own value. The
// walk up is what hides an opaque text inside a parent of opacity 0.
bool shows(const QQuickItem* item) {
    if (!item->isVisible()) return false;
    for (const QQuickItem* i = item; i; i = i->parentItem())
        if (i->opacity() <= 0.0) return false;
    return true;
}

// The text a person sees: rich text without its markup.
QString plainTextOf(const QQuickItem* item) {
    const QString text = item->property("text").toString();
    // Judged from the text alone, not from the item's textFormat, so plain text that looks like
    // markup loses its tags here too.
    if (!Qt::mightBeRichText(text)) return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// Spaces, controls and format characters such as the zero-width joiner leave no ink, so shape must
// not report them as missing.
bool drawsNothing(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return QChar::isSpace(c) || category == QChar::Other_Control || category == QChar::Other_Format;
}

bool insideFlickable(const QQuickItem* item) {
    for (const QQuickItem* i = item->parentItem(); i; i = i->parentItem())
        if (i->inherits("QQuickFlickable")) return true;
    return false;
}

}  // namespace

ScreenTextAudit::Shaping ScreenTextAudit::shape(const QString& text, const QFont& font) {
    Shaping result;
    QSet<QString> families;
    // One code point at a time, so that a missing glyph can be named; the fallback that Qt
    // picks depends on the character's script, which a lone character keeps.
    const QList<uint> codePoints = text.toUcs4();
    QSet<char32_t> reported;
    for (const uint c : codePoints) {
        if (drawsNothing(c)) continue;
        QTextLayout layout(QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1), font);
        layout.beginLayout();
        // Lines are created until the text runs out; a layout without lines has no glyph runs to
        // examine.
        while (layout.createLine().isValid()) {}
        layout.endLayout();
        bool drawn = false;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QList<quint32> glyphs = run.glyphIndexes();
            // Glyph index 0 is a font's missing-glyph box, so a run counts as drawn only when it
            // has glyphs and none of them is 0.
            if (!glyphs.isEmpty() && !glyphs.contains(0u)) drawn = true;
            families.insert(run.rawFont().familyName());
        }
        // Each missing character is listed once: if A and B had no glyph, "ABA" would give "AB".
        if (!drawn && !reported.contains(c)) {
            reported.insert(c);
            result.missing += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        }
    }
    result.families = QStringList(families.begin(), families.end());
    // A QSet has no fixed order, so sorting keeps failure messages the same from run to run.
    result.families.sort();
    return result;
}

// Goes depth first, a parent before its children. An item that is not shown ends the walk for its
// whole subtree, and a null root gives an empty list.
QList<QQuickItem*> ScreenTextAudit::textItems(QQuickItem* root) {
    QList<QQuickItem*> found;
    if (!root || !shows(root)) return found;
    if (isDisplayText(root) || isEditor(root)) found << root;
    for (QQuickItem* child : root->childItems()) found << textItems(child);
    return found;
}

QString ScreenTextAudit::describe(const QQuickItem* item) {
    const QString name = item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                                      : item->objectName();
    return QStringLiteral("%1 \"%2\"").arg(name, plainTextOf(item).left(60));
}

QStringList ScreenTextAudit::missingGlyphs(QQuickItem* root) {
    QStringList problems;
    for (QQuickItem* item : textItems(root)) {
        const Shaping shaping = shape(plainTextOf(item), item->property("font").value<QFont>());
        if (!shaping.missing.isEmpty())
            problems << QStringLiteral("%1: no glyph for \"%2\" (fonts: %3)")
                            .arg(describe(item), shaping.missing, shaping.families.join(", "));
    }
    return problems;
}

// One item can add several lines: one for each measure it exceeds, one for the window and one for
// each ancestor that cuts it.
QStringList ScreenTextAudit::clippedTexts(QQuickItem* root) {
    QStringList problems;
    for (QQuickItem* item : textItems(root)) {
        if (isEditor(item) || plainTextOf(item).isEmpty()) continue;
        const QString what = describe(item);
        // An item with an elide mode may shorten its text, so the size checks are skipped for it.
        // Its box must still lie inside the window and the clipping parents.
        const bool elidedOnPurpose = item->property("elide").toInt() != Qt::ElideNone;
        const qreal contentWidth = item->property("contentWidth").toReal();
        const qreal contentHeight = item->property("contentHeight").toReal();
        if (!elidedOnPurpose) {
            // Without an elide mode a text can still be truncated, for instance when
            // maximumLineCount drops lines.
            if (item->property("truncated").toBool()) problems << what + QStringLiteral(": truncated without an elide mode");
            // With the tolerance of 1, content 120.5 wide passes in an item 120 wide, while 122 is
            // reported.
            if (contentWidth > item->width() + kTolerance)
                problems << what + QStringLiteral(": needs %1 px, has %2").arg(contentWidth).arg(item->width());
            if (contentHeight > item->height() + kTolerance)
                problems << what + QStringLiteral(": needs %1 px height, has %2").arg(contentHeight).arg(item->height());
        }
        if (insideFlickable(item)) continue;  // scrolled content is cut by design
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (QQuickWindow* window = item->window()) {
            const QRectF screen(0, 0, window->width(), window->height());
            // The window is grown by the tolerance on each side: at a width of 900, a box ending
            // at 900.8 passes and one ending at 902 is reported.
            if (!screen.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance).contains(box))
                problems << what + QStringLiteral(": reaches outside the window");
        }
        // Goes on past the nearest clipping ancestor, since an outer one can cut what an inner one
        // lets through.
        for (const QQuickItem* parent = item->parentItem(); parent; parent = parent->parentItem()) {
            if (!parent->clip()) continue;
            const QRectF visible = parent->mapRectToScene(QRectF(0, 0, parent->width(), parent->height()));
            if (!visible.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance).contains(box))
                problems << what + QStringLiteral(": cut by the clipping %1").arg(describe(parent));
        }
    }
    return problems;
}

// The fixed pixel size and canvas replace the font's own size, so the pictures of two characters
// can be compared pixel by pixel.
QImage ScreenTextAudit::renderCharacter(char32_t character, const QFont& font) {
    QFont sized(font);
    sized.setPixelSize(32);
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(sized);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::fromUcs4(&character, 1));
    // Painting must end before the image is returned, because the painter is otherwise still
    // active on it at that point.
    painter.end();
    return image;
}

}  // namespace quillora::test
