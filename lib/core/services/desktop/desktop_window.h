#pragma once

#include <QSize>
#include <QString>
#include <functional>

namespace quillora {

// The main window as the desktop layer drives it.
class DesktopWindow {
public:
    virtual ~DesktopWindow() = default;
    // Title, size (centred on its screen), minimum size and no system title bar.
    virtual void configure(const QString& title, QSize size, QSize minimumSize) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void focus() = 0;
    virtual void minimize() = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual bool isMaximized() const = 0;
    // Asks to close; with closing prevented this reaches the close handler instead.
    virtual void close() = 0;
    // While set, a close request from anywhere (title bar, Alt+F4, taskbar) calls the handler
    // and the window stays open.
    virtual void setCloseHandler(std::function<void()> handler) = 0;
    virtual void setMaximizedHandler(std::function<void(bool maximized)> handler) = 0;
    // Called whenever the window is shown or hidden, by this layer or from outside it (a
    // second start of the program raises the window without passing through this layer).
    virtual void setVisibilityHandler(std::function<void(bool visible)> handler) = 0;
    // Moves the window with the pointer while the primary button stays pressed.
    virtual void startSystemMove() = 0;
};

}  // namespace quillora
