/*
 * Shows notifications through the backend and keeps pending task reminders in an in-memory hash
 * keyed by an id computed from the task id. Scheduling takes out the reminder under the same id,
 * stores the new one and arms a timer, whose callback either waits again or removes the entry and
 * shows it. Showing, scheduling and cancelling first await initialize(), which settles the zone
 * due dates are read in. The current time comes from now(), so an injected clock governs both the
 * checks and the waits.
 */
#include "core/services/notifications/notification_service.h"

#include <exception>

#include "core/utils/exception_text.h"
#include "core/utils/timer_scheduler.h"
#include "core/services/notifications/notification_backend.h"
#include "l10n/l10n_delegate.h"

namespace quillora {
namespace {
// This is 2^31 - 1, so ids run from 0 to 2147483646. After the 31-bit mask only 0x7fffffff is
// changed by the modulus, to 0.
constexpr uint32_t kIdModulus = 2147483647u;
}  // namespace

// The hash holds the owning reference between waits and timer callbacks hold weak ones, so taking
// a reminder out of the hash is what ends it.
struct NotificationService::Reminder {
    uint32_t id = 0;
    QString taskId;
    QString title;
    QDateTime when;
    std::shared_ptr<TimerHandle> timer;
};

NotificationService::NotificationService(NotificationBackend& backend, TimerScheduler& timers, Clock clock,
                                         ReminderTimeSource reminderTime, std::optional<QTimeZone> zone)
    : backend_(backend), timers_(timers), clock_(std::move(clock)), reminderTime_(std::move(reminderTime)) {
    if (zone) {
        zone_ = *zone;
        zoneGiven_ = true;
    }
}

// The callbacks capture a raw `this`, so pending timers must be cancelled before the service goes.
NotificationService::~NotificationService() {
    for (const auto& r : reminders_)
        if (r->timer) r->timer->cancel();
}

L10n NotificationService::texts() const { return texts_ ? texts_() : lookupL10n(QStringLiteral("en")); }

QDateTime NotificationService::now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }

// Only the first run has an effect. A zone given to the constructor wins over the system's, and an
// invalid one from either source becomes UTC.
QCoro::Task<void> NotificationService::initialize() {
    if (initialized_) co_return;
    if (!zoneGiven_) zone_ = QTimeZone::systemTimeZone();
    if (!zone_.isValid()) {
        log_.debug(QStringLiteral("Local time zone unknown; reminders use UTC"));
        zone_ = QTimeZone::utc();
    }
    initialized_ = true;
}

uint32_t NotificationService::stableHash(const QString& text) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (const char byte : text.toUtf8()) {
        hash ^= static_cast<uint8_t>(byte);
        hash *= 16777619u;
    }
    return hash;
}

uint32_t NotificationService::reminderId(const QString& taskId) { return (stableHash(taskId) & 0x7fffffffu) % kIdModulus; }

// Mixing in the clock gives the same title a different id a few milliseconds later, unlike
// reminderId(), which must be repeatable.
uint32_t NotificationService::instantId(const QString& title) const {
    const auto millis = static_cast<uint64_t>(now().toMSecsSinceEpoch());
    return static_cast<uint32_t>((stableHash(title) ^ millis) & 0x7fffffffu) % kIdModulus;
}

QCoro::Task<void> NotificationService::showInstantNotification(QString title, QString body) {
    try {
        co_await showInstantNotificationOrThrow(title, body);
    } catch (...) {
        log_.debug(QStringLiteral("Notification not shown: ") + exceptionText(std::current_exception()));
    }
}

QCoro::Task<void> NotificationService::showInstantNotificationOrThrow(QString title, QString body) {
    co_await initialize();
    co_await backend_.show(instantId(title), title, body, QString());
}

QCoro::Task<std::optional<QDateTime>> NotificationService::scheduleTaskReminder(QDate dueDate, QString taskId,
                                                                                QString title) {
    co_await initialize();
    QTime time(9, 0);
    // Only hour and minute are used below: 08:30:45 becomes 08:30:00.
    if (reminderTime_) time = co_await reminderTime_();
    // The wall-clock time of that day in the local zone, whatever daylight saving does between.
    const QDateTime when(dueDate, QTime(time.hour(), time.minute()), zone_);
    if (!when.isValid() || when < now()) co_return std::nullopt;
    const uint32_t id = reminderId(taskId);
    // take() gives a null pointer when nothing is stored, so a first scheduling passes straight
    // through.
    if (auto old = reminders_.take(id); old && old->timer) old->timer->cancel();
    auto reminder = std::make_shared<Reminder>();
    reminder->id = id;
    reminder->taskId = taskId;
    reminder->title = title;
    reminder->when = when;
    // The entry must be in place before arming, because the callback ignores a reminder that the
    // hash does not hold.
    reminders_.insert(id, reminder);
    arm(reminder);
    co_return when;
}

void NotificationService::arm(const std::shared_ptr<Reminder>& reminder) {
    const qint64 remaining = now().msecsTo(reminder->when);
    std::weak_ptr<Reminder> weak = reminder;
    // A reminder 2.5 hours away waits 1 h, 1 h and then 0.5 h. The upper bound also keeps the
    // value within int, and a moment already reached waits 0 ms.
    reminder->timer = timers_.start(static_cast<int>(qBound<qint64>(0, remaining, maxWaitMs)), [this, weak] {
        auto r = weak.lock();
        // Comparing pointers, not just ids, stops a late callback of a replaced reminder from
        // acting on its successor.
        if (!r || reminders_.value(r->id) != r) return;
        if (now() < r->when) {
            arm(r);
            return;
        }
        reminders_.remove(r->id);
        // The service and reminder are parameters, not captures: parameters are kept in the
        // coroutine's frame, while captures would die with this temporary lambda at the first
        // suspension.
        [](NotificationService* self, std::shared_ptr<Reminder> due) -> QCoro::Task<void> {
            try {
                const L10n texts = self->texts();
                co_await self->backend_.show(due->id, texts.taskReminderNotificationTitle(), due->title, due->taskId);
            } catch (...) {
                self->log_.debug(QStringLiteral("Reminder not shown: ") + exceptionText(std::current_exception()));
            }
        }(this, r);
    });
}

QCoro::Task<void> NotificationService::cancelTaskReminder(QString taskId) {
    co_await initialize();
    if (auto r = reminders_.take(reminderId(taskId)); r && r->timer) r->timer->cancel();
}

bool NotificationService::hasReminder(const QString& taskId) const { return reminders_.contains(reminderId(taskId)); }

}  // namespace quillora
