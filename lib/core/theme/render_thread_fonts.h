#pragma once

#include <QFont>
#include <QList>
#include <functional>

class QQuickWindow;

namespace quillora {

// Qt keeps its loaded fonts per thread, and the scene graph's render thread measures every
// text's font again when it first builds the text's node: each font new to that thread is
// matched through fontconfig there, inside the sync, while the GUI thread waits. A new
// window's render thread knows no font, so the first frame of a screen full of text paid
// for a few dozen matches. Loading the theme's fonts on the render thread while the window
// still shows its loading state takes that out of the first screen's frame.
class RenderThreadFonts {
public:
    // The text sizes and weights and the icon sizes the screens draw with.
    static QList<QFont> themeFonts();
    // Loads `themeFonts()` on `window`'s render thread before its next sync (on the GUI
    // thread where the scene graph renders there); `done` runs after, on that thread.
    static void warmUp(QQuickWindow* window, std::function<void()> done = {});
};

}  // namespace quillora
