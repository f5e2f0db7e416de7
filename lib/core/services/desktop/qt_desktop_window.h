#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

#include "core/services/desktop/desktop_window.h"

namespace quillora {

// The runner's main window behind the desktop layer. Closing is turned into a call of the
// close handler, so the window only hides to the tray.
class QtDesktopWindow : public QObject, public DesktopWindow {
    Q_OBJECT
public:
    explicit QtDesktopWindow(QWindow* window);
    void configure(const QString& title, QSize size, QSize minimumSize) override;
    void show() override;
    void hide() override;
    void focus() override;
    void minimize() override;
    void maximize() override;
    void unmaximize() override;
    bool isMaximized() const override;
    void close() override;
    void setCloseHandler(std::function<void()> handler) override;
    void setMaximizedHandler(std::function<void(bool)> handler) override;
    void setVisibilityHandler(std::function<void(bool)> handler) override;
    void startSystemMove() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWindow> window_;
    std::function<void()> closeHandler_;
    std::function<void(bool)> maximizedHandler_;
    std::function<void(bool)> visibilityHandler_;
};

}  // namespace quillora
