// The application's own wiring of a dictation's failure: a desktop notification when the
// session has a notification service, else the window's message, titled in the interface's
// language either way.
#include <gtest/gtest.h>
#include <stdexcept>

#include "app/dictation/dictation_callbacks.h"
#include "core/database/app_database.h"
#include "app/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/desktop/desktop_service.h"
#include "core/services/notifications/notification_backend.h"
#include "core/services/notifications/notification_service.h"
#include "l10n/l10n_delegate.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// The session's notification service, present or not.
class SessionNotifications : public NotificationBackend {
public:
    // Read at every show(), so a test can switch it after construction. When false, show() throws
    // and records nothing.
    bool running = true;
    QStringList shown;  // "title|body"
    QCoro::Task<void> show(uint32_t, QString title, QString body, QString) override {
        if (!running) throw std::runtime_error("org.freedesktop.Notifications is not on the session bus");
        shown << title + QLatin1Char('|') + body;
        co_return;
    }
};

TEST(DictationFailureWiring, WithoutDesktopNotificationsTheWindowTellsTheFailure) {
    struct Case {
        bool serviceRunning;
        QStringList notified, told;
    };
    const QString failure = QStringLiteral("Aufnahme-Ziel nicht beschreibbar");
    const QString german = QStringLiteral("Quillora-Aufnahme fehlgeschlagen|") + failure;
    // With the service running, the notification gets the text and the window nothing; without it,
    // the other way round. Listing both lists per case also catches a failure told twice.
    for (const Case& c : {Case{true, {german}, {}}, Case{false, {}, {german}}}) {
        // Built anew for each case, so neither messages nor services carry over from one to the
        // next.
        TestDatabase database;
        ProviderContainer container;
        container.overrideWithValue(appDatabaseProvider, std::shared_ptr<AppDatabase>(&database.db(), [](AppDatabase*) {}));
        SessionNotifications session;
        session.running = c.serviceRunning;
        auto notifications = std::make_shared<NotificationService>(session, container.read(timerSchedulerProvider));
        notifications->setTexts([] { return lookupL10n(QStringLiteral("de")); });
        // Set before the desktop service and the dictation callbacks are read, so that what the
        // container builds for them uses this notification service.
        container.overrideWithValue(notificationServiceProvider, notifications);
        QStringList told;
        container.read(desktopServiceProvider).onRecordingError = [&told](const QString& title, const QString& message) {
            told << title + QLatin1Char('|') + message;
        };

        // The failure text is passed through as it is; the title in front of it comes from the
        // German texts set above.
        TaskWaiter::wait(container.read(dictationCallbacksProvider).showRecordingFailure(failure));
        EXPECT_EQ(session.shown, c.notified) << "service running: " << c.serviceRunning;
        EXPECT_EQ(told, c.told) << "service running: " << c.serviceRunning;
        // The container is emptied while the session and the list that its services refer to still
        // exist: both were declared after it and would otherwise be destroyed first.
        container.dispose();
    }
}

}  // namespace
