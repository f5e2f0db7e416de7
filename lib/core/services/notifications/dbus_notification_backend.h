#pragma once

#include <QHash>

#include "core/services/notifications/notification_backend.h"

namespace quillora {

// Desktop notifications over D-Bus (org.freedesktop.Notifications) on the session bus.
class DbusNotificationBackend : public NotificationBackend {
public:
    explicit DbusNotificationBackend(QString applicationName = QStringLiteral("Quillora"));
    QCoro::Task<void> show(uint32_t id, QString title, QString body, QString payload) override;

private:
    QString applicationName_;
    // Our ids to the server's, so that a later notice with the same id replaces the earlier.
    QHash<uint32_t, uint32_t> serverIds_;
};

}  // namespace quillora
