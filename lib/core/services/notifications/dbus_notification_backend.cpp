/*
 * Sends a notice to the desktop's notification server and suspends until the reply comes. The
 * number the server returns is kept under the caller's id and sent along the next time that id is
 * shown. A missing bus or an error reply is thrown as std::runtime_error.
 */
#include "core/services/notifications/dbus_notification_backend.h"
#include "core/utils/signal_wait.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <QDBusPendingCallWatcher>
#include <stdexcept>

namespace quillora {

DbusNotificationBackend::DbusNotificationBackend(QString applicationName)
    : applicationName_(std::move(applicationName)) {}

QCoro::Task<void> DbusNotificationBackend::show(uint32_t id, QString title, QString body, QString payload) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) throw std::runtime_error("no D-Bus session bus");
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    if (!payload.isEmpty()) hints.insert(QStringLiteral("x-quillora-payload"), payload);
    // Zero, for an id not shown before, asks for a new notice; a kept number replaces that one.
    // The -1 leaves the expiry to the server.
    call << applicationName_ << serverIds_.value(id, 0u) << QString() << title << body << QStringList() << hints
         << int32_t{-1};
    QDBusPendingCallWatcher watcher(bus.asyncCall(call));
    if (!watcher.isFinished()) co_await SignalWait(&watcher, &QDBusPendingCallWatcher::finished);
    QDBusPendingReply<uint32_t> reply = watcher;
    if (reply.isError()) throw std::runtime_error(reply.error().message().toStdString());
    // Reached only after a good reply, so a failed call keeps the earlier number.
    serverIds_.insert(id, reply.value());
}

}  // namespace quillora
