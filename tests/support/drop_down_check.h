#pragma once

#include <QString>
#include <QStringList>

class QQuickItem;
class QQuickWindow;

namespace quillora::test {

// What a person sees of an open drop-down list, judged by the pixels of the window: each
// row's text drawn in a colour that stands out from that row's own background, and the
// list inside the window below its title bar.
class DropDownCheck {
public:
    // The list (the ListView of the open popup) of a drop-down, or null while it is closed.
    static QQuickItem* openList(QQuickItem* box);
    // One line per visible row whose strongest ink has a contrast below 3:1 against the
    // row's most common colour (no text to be seen: white on white, grey on grey).
    static QStringList unreadableRows(QQuickWindow& window, QQuickItem* box);
    // Empty when the open list lies between `top` and the window's bottom edge; else what
    // reaches out.
    static QString outsideWindow(QQuickWindow& window, QQuickItem* box, int top);
    // The contrast ratio of two colours by their relative luminance (1 to 21).
    static double contrast(unsigned int rgb1, unsigned int rgb2);
};

}  // namespace quillora::test
