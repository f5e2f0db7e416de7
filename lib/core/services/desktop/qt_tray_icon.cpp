/*
 * Shows an icon in the system's notification area, with a context menu built from a list of items
 * and a handler for clicks. The icon object exists from construction but appears only once setIcon
 * has run. After destroy the icon calls do nothing, while the menu object lives on.
 */
#include "core/services/desktop/qt_tray_icon.h"

#include <QFileInfo>

#include "core/utils/logger.h"

namespace quillora {

QtTrayIcon::QtTrayIcon() : icon_(std::make_unique<QSystemTrayIcon>()), menu_(std::make_unique<QMenu>()) {
    // QSystemTrayIcon does not take ownership of the menu, so menu_ has to keep it alive.
    icon_->setContextMenu(menu_.get());
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other activation reasons, such as a double click or the request for the context menu,
        // are ignored here.
        if (reason == QSystemTrayIcon::Trigger && primaryClick_) primaryClick_();
    });
}

QtTrayIcon::~QtTrayIcon() = default;

void QtTrayIcon::setIcon(const QString& path) {
    // A missing file is only logged; the icon is still set and shown.
    if (!QFileInfo::exists(path)) Logger(QStringLiteral("DESKTOP")).debug(QStringLiteral("Tray icon missing: ") + path);
    if (!icon_) return;
    icon_->setIcon(QIcon(path));
    icon_->show();
}

void QtTrayIcon::setToolTip(const QString& text) {
    if (icon_) icon_->setToolTip(text);
}

void QtTrayIcon::setContextMenu(const QList<TrayMenuItem>& items) {
    menu_->clear();
    for (const auto& item : items) {
        if (item.kind == TrayMenuItem::Kind::separator) {
            menu_->addSeparator();
            continue;
        }
        QAction* action = menu_->addAction(item.label);
        action->setCheckable(item.kind == TrayMenuItem::Kind::checkBox);
        action->setChecked(item.checked);
        // Queued: the action rebuilds this very menu.
        QObject::connect(action, &QAction::triggered, menu_.get(), [fn = item.action] {
            if (fn) fn();
        }, Qt::QueuedConnection);
    }
}

void QtTrayIcon::destroy() {
    if (icon_) icon_->hide();
    icon_.reset();
}

void QtTrayIcon::setPrimaryClickHandler(std::function<void()> handler) { primaryClick_ = std::move(handler); }

bool QtTrayIcon::showMessage(const QString& title, const QString& message) {
    // Before the first setIcon the icon is not visible, so this answers false.
    if (!icon_ || !icon_->isVisible() || !QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages())
        return false;
    icon_->showMessage(title, message, QSystemTrayIcon::Warning);
    return true;
}

}  // namespace quillora
