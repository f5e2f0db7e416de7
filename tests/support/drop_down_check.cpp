/*
 * Judges an open drop-down list by geometry and by the pixels the window painted, not by the
 * colours its items claim to have. Both checks first find the list through the box's popup and
 * report a closed one as a problem, so a list that never opened cannot pass. The readability check
 * then grabs the window once and measures each row in that image.
 */
#include "support/drop_down_check.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <cmath>

namespace quillora::test {

namespace {

// Undoes the sRGB curve for each channel, then weighs green most and blue least, as the eye does;
// black gives 0 and white 1.
double luminance(QRgb rgb) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

QString describeRow(const QQuickItem* row, int index) {
    const QString text = row->property("text").toString();
    return QStringLiteral("row %1 \"%2\"").arg(index).arg(text);
}

}  // namespace

double DropDownCheck::contrast(unsigned int rgb1, unsigned int rgb2) {
    const double a = luminance(rgb1), b = luminance(rgb2);
    // The 0.05 keeps black from dividing by zero: white on black is 1.05 / 0.05 = 21. The order of
    // the two colours does not matter.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QQuickItem* DropDownCheck::openList(QQuickItem* box) {
    QObject* popup = box ? box->property("popup").value<QObject*>() : nullptr;
    if (!popup || !popup->property("opened").toBool()) return nullptr;
    return popup->property("contentItem").value<QQuickItem*>();
}

QStringList DropDownCheck::unreadableRows(QQuickWindow& window, QQuickItem* box) {
    QQuickItem* list = openList(box);
    if (!list) return {QStringLiteral("the list is not open")};
    auto* rows = list->property("contentItem").value<QQuickItem*>();
    if (!rows) return {QStringLiteral("the list has no rows")};
    const QImage image = window.grabWindow().convertToFormat(QImage::Format_RGB32);
    // Items are measured in window units, but the image can hold more pixels: a window 400 wide
    // grabbed at 800 gives 2.
    const double scale = image.width() / double(window.width());
    const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    QStringList problems;
    int index = 0, seen = 0;
    for (QQuickItem* row : rows->childItems()) {
        if (!row->isVisible() || row->height() <= 0) continue;
        const QRectF area = row->mapRectToScene(QRectF(0, 0, row->width(), row->height())).intersected(shown);
        // Rows scrolled out of view are numbered too, so the index in a message does not shift
        // with the scroll position.
        const int at = index++;
        if (area.height() < row->height() * 0.8) continue;  // scrolled mostly out of view
        ++seen;
        // QRect's second corner is inclusive, hence the -1: 0 to 40 at scale 2 covers pixels 0 to
        // 79.
        const QRect pixels = QRect(QPoint(int(area.left() * scale), int(area.top() * scale)),
                                   QPoint(int(area.right() * scale) - 1, int(area.bottom() * scale) - 1))
                                 .intersected(image.rect());
        QHash<QRgb, int> counts;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            for (int x = pixels.left(); x <= pixels.right(); ++x) ++counts[image.pixel(x, y) & 0xFFFFFF];
        QRgb background = 0;
        int most = -1;
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
            if (it.value() > most) most = it.value(), background = it.key();
        // 1 is a colour's contrast with itself, so a row painted in a single colour is reported as
        // 1.00:1.
        double best = 1;
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
            best = std::max(best, contrast(it.key(), background));
        if (best < 3.0)
            problems << describeRow(row, at) +
                            QStringLiteral(": strongest ink %1:1 on %2").arg(best, 0, 'f', 2).arg(QColor(background).name());
    }
    // With every row skipped the list of problems would be empty and read as a pass.
    if (seen == 0) problems << QStringLiteral("no row is shown");
    return problems;
}

QString DropDownCheck::outsideWindow(QQuickWindow& window, QQuickItem* box, int top) {
    QQuickItem* list = openList(box);
    if (!list) return QStringLiteral("the list is not open");
    const QRectF area = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    // Half a unit of slack absorbs fractional positions: with `top` 40, a list starting at 39.6
    // passes and one at 39.4 does not.
    if (area.top() < top - 0.5 || area.bottom() > window.height() + 0.5)
        return QStringLiteral("the list spans %1 to %2 in a window of %3 whose free area begins at %4")
            .arg(area.top())
            .arg(area.bottom())
            .arg(window.height())
            .arg(top);
    return QString();
}

}  // namespace quillora::test
