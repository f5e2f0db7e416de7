#pragma once

#include <QMenu>
#include <QSystemTrayIcon>
#include <memory>

#include "core/services/desktop/tray_icon.h"

namespace quillora {

// The tray icon on QSystemTrayIcon; the menu is rebuilt from the items each time.
class QtTrayIcon : public TrayIcon {
public:
    QtTrayIcon();
    ~QtTrayIcon() override;
    void setIcon(const QString& path) override;
    void setToolTip(const QString& text) override;
    void setContextMenu(const QList<TrayMenuItem>& items) override;
    void destroy() override;
    void setPrimaryClickHandler(std::function<void()> handler) override;
    bool showMessage(const QString& title, const QString& message) override;

    QMenu* menu() const { return menu_.get(); }

private:
    std::unique_ptr<QSystemTrayIcon> icon_;
    std::unique_ptr<QMenu> menu_;
    std::function<void()> primaryClick_;
};

}  // namespace quillora
