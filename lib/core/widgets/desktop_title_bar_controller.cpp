/*
 * Forwards the title bar's presses and drags to the window, and takes the maximised state back
 * through a handler set on it.
 */
#include "core/widgets/desktop_title_bar_controller.h"

#include "core/services/desktop/desktop_window.h"

namespace quillora {

DesktopTitleBarController::DesktopTitleBarController(DesktopWindow& window, QObject* parent)
    : QObject(parent), window_(window) {
    window_.setMaximizedHandler([this](bool maximized) { setMaximized(maximized); });
    setMaximized(window_.isMaximized());
}

// The handler captures this controller, so it is cleared here; the window must outlive the
// controller.
DesktopTitleBarController::~DesktopTitleBarController() { window_.setMaximizedHandler({}); }

void DesktopTitleBarController::setTexts(QString minimize, QString maximize, QString restore, QString close) {
    minimizeText_ = std::move(minimize);
    maximizeText_ = std::move(maximize);
    restoreText_ = std::move(restore);
    closeText_ = std::move(close);
    emit textsChanged();
    // The maximise tooltip has its own notify signal, so textsChanged alone would leave its
    // binding on the old text.
    emit maximizeToolTipChanged();
}

void DesktopTitleBarController::setMaximized(bool value) {
    if (_isMaximized == value) return;
    _isMaximized = value;
    emit isMaximizedChanged();
    emit maximizeToolTipChanged();
}

void DesktopTitleBarController::minimize() { window_.minimize(); }

void DesktopTitleBarController::toggleMaximize() {
    // Asks the window itself rather than the cached _isMaximized.
    if (window_.isMaximized()) window_.unmaximize();
    else window_.maximize();
}

void DesktopTitleBarController::close() { window_.close(); }

void DesktopTitleBarController::startMove() { window_.startSystemMove(); }

}  // namespace quillora
