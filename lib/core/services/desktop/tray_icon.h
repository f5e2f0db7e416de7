#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "core/services/desktop/tray_menu_item.h"

namespace quillora {

// The notification-area icon: its image, tooltip and context menu.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    virtual void setIcon(const QString& path) = 0;
    virtual void setToolTip(const QString& text) = 0;
    // Replaces the whole menu.
    virtual void setContextMenu(const QList<TrayMenuItem>& items) = 0;
    // Removes the icon from the notification area.
    virtual void destroy() = 0;
    // A press of the primary button on the icon; the secondary button opens the menu.
    virtual void setPrimaryClickHandler(std::function<void()> handler) = 0;
    // A balloon message at the icon; false when the notification area cannot show one.
    virtual bool showMessage(const QString& title, const QString& message) {
        (void)title;
        (void)message;
        return false;
    }
};

}  // namespace quillora
