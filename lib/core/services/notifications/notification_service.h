#pragma once

#include <QDateTime>
#include <QHash>
#include <QTime>
#include <QTimeZone>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/utils/logger.h"
#include "l10n/l10n.h"

namespace quillora {

class NotificationBackend;
class TimerHandle;
class TimerScheduler;

// Desktop notifications at once and task reminders at the task's local reminder time.
// Reminders are held in this process and armed again at every start by the tasks
// repository, so a reminder whose moment passed while the program was not running is lost.
class NotificationService {
public:
    using Clock = std::function<QDateTime()>;
    // The reminder time of day from the settings (9:00 unless changed).
    using ReminderTimeSource = std::function<QCoro::Task<QTime>()>;

    // The longest single wait: a long wait is cut into pieces so that clock changes and
    // sleeps are noticed and the reminder still comes at its wall-clock time.
    static constexpr qint64 maxWaitMs = 3600 * 1000;

    NotificationService(NotificationBackend& backend, TimerScheduler& timers, Clock clock = {},
                        ReminderTimeSource reminderTime = {}, std::optional<QTimeZone> zone = std::nullopt);
    ~NotificationService();

    // The catalogue of the interface's language at the moment a reminder comes (English
    // until the interface says which).
    void setTexts(std::function<L10n()> texts) { texts_ = std::move(texts); }
    // That catalogue, for the texts of notifications shown at once.
    L10n texts() const;

    QCoro::Task<void> initialize();
    bool isInitialized() const { return initialized_; }
    // A failure to show is logged, not reported.
    QCoro::Task<void> showInstantNotification(QString title, QString body);
    // The same for a message that must reach the user some way: a failure to show (no
    // notification service running) is thrown, so the caller can show it elsewhere.
    QCoro::Task<void> showInstantNotificationOrThrow(QString title, QString body);
    // The local time the reminder will come at, or none when that moment has passed.
    QCoro::Task<std::optional<QDateTime>> scheduleTaskReminder(QDate dueDate, QString taskId, QString title);
    QCoro::Task<void> cancelTaskReminder(QString taskId);
    QCoro::Task<bool> requestPermission() { co_return true; }

    bool hasReminder(const QString& taskId) const;
    QTimeZone localZone() const { return zone_; }

    // A string hash that is the same in every run, so ids made in one run address the
    // same notification in the next.
    static uint32_t stableHash(const QString& text);
    static uint32_t reminderId(const QString& taskId);
    uint32_t instantId(const QString& title) const;

private:
    struct Reminder;
    void arm(const std::shared_ptr<Reminder>& reminder);
    QDateTime now() const;

    NotificationBackend& backend_;
    TimerScheduler& timers_;
    Clock clock_;
    ReminderTimeSource reminderTime_;
    std::function<L10n()> texts_;
    QTimeZone zone_;
    bool zoneGiven_ = false;
    bool initialized_ = false;
    QHash<uint32_t, std::shared_ptr<Reminder>> reminders_;
    Logger log_{QStringLiteral("NOTIFY")};
};

}  // namespace quillora
