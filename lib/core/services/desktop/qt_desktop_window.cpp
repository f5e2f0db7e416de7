/*
 * Drives a `QWindow` for the desktop layer and reports back through three optional handlers.
 * Commands go straight to the window, while its signals and an event filter bring state,
 * visibility and close requests back. Without a window the commands do nothing.
 */
#include "core/services/desktop/qt_desktop_window.h"

#include <QEvent>
#include <QScreen>

namespace quillora {

QtDesktopWindow::QtDesktopWindow(QWindow* window) : window_(window) {
    if (!window_) return;
    window_->installEventFilter(this);
    // The handlers are looked up when a signal arrives, so they may be set or replaced after
    // construction. Any state but maximized reports false, so minimizing a maximized window does
    // too.
    connect(window_, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
        if (maximizedHandler_) maximizedHandler_(state == Qt::WindowMaximized);
    });
    connect(window_, &QWindow::visibleChanged, this, [this](bool visible) {
        if (visibilityHandler_) visibilityHandler_(visible);
    });
}

void QtDesktopWindow::configure(const QString& title, QSize size, QSize minimumSize) {
    if (!window_) return;
    window_->setTitle(title);
    // The application draws its own title bar.
    window_->setFlag(Qt::FramelessWindowHint, true);
    window_->setMinimumSize(minimumSize);
    window_->resize(size);
    if (QScreen* screen = window_->screen()) {
        const QRect area = screen->availableGeometry();
        // Centres within the area free of panels, whose origin need not be 0: for 1920x1040 at (0,
        // 40) and a 1200x800 window this gives x 360 and y 160.
        window_->setPosition(area.x() + (area.width() - size.width()) / 2,
                             area.y() + (area.height() - size.height()) / 2);
    }
}

void QtDesktopWindow::show() {
    if (!window_) return;
    if (window_->windowState() == Qt::WindowMinimized) window_->showNormal();
    else window_->show();
    // Raising changes the stacking order; keyboard focus is requested separately through `focus`.
    window_->raise();
}

void QtDesktopWindow::hide() {
    if (window_) window_->hide();
}

void QtDesktopWindow::focus() {
    if (window_) window_->requestActivate();
}

void QtDesktopWindow::minimize() {
    if (window_) window_->showMinimized();
}

void QtDesktopWindow::maximize() {
    if (window_) window_->showMaximized();
}

void QtDesktopWindow::unmaximize() {
    if (window_) window_->showNormal();
}

bool QtDesktopWindow::isMaximized() const { return window_ && window_->windowState() == Qt::WindowMaximized; }

void QtDesktopWindow::close() {
    if (window_) window_->close();
}

void QtDesktopWindow::setCloseHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }

void QtDesktopWindow::setMaximizedHandler(std::function<void(bool)> handler) {
    maximizedHandler_ = std::move(handler);
}

void QtDesktopWindow::setVisibilityHandler(std::function<void(bool)> handler) {
    visibilityHandler_ = std::move(handler);
}

void QtDesktopWindow::startSystemMove() {
    if (window_) window_->startSystemMove();
}

bool QtDesktopWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Close && closeHandler_) {
        // Ignoring the event tells Qt to keep the window open, and returning true keeps the event
        // from the window itself. Without a handler the close takes its normal course.
        event->ignore();
        closeHandler_();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quillora
