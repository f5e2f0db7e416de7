#include "core/services/notifications/notification_service.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <stdexcept>

#include "core/services/notifications/notification_backend.h"
#include "fakes/fake_timer_scheduler.h"
#include "l10n/l10n_delegate.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

struct Shown {
    uint32_t id;
    QString title, body, payload;
    QDateTime at;
};

class RecordingBackend : public NotificationBackend {
public:
    std::function<QDateTime()> clock;
    QList<Shown> shown;
    bool fail = false;
    QCoro::Task<void> show(uint32_t id, QString title, QString body, QString payload) override {
        if (fail) throw std::runtime_error("service gone");
        shown.append({id, title, body, payload, clock()});
        co_return;
    }
};

// A zone with daylight saving: clocks go forward on 29 March 2026 at 02:00.
const QTimeZone kZone("Europe/Bratislava");

class NotificationServiceTest : public ::testing::Test {
protected:
    FakeTimerScheduler timers;
    RecordingBackend backend;
    QDateTime start = QDateTime(QDate(2026, 3, 27), QTime(8, 59), kZone);
    QTime reminderTime{9, 0};
    std::unique_ptr<NotificationService> service;

    void SetUp() override {
        ASSERT_TRUE(kZone.isValid());
        auto clock = [this] { return start.addMSecs(timers.now()); };
        backend.clock = clock;
        service = std::make_unique<NotificationService>(
            backend, timers, clock, [this]() -> QCoro::Task<QTime> { co_return reminderTime; }, kZone);
    }
    std::optional<QDateTime> schedule(QDate due, const QString& id, const QString& title = "Call the bank") {
        return QCoro::waitFor(service->scheduleTaskReminder(due, id, title));
    }
};

TEST_F(NotificationServiceTest, ReminderTodayBeforeAndAfterItsTime) {
    const auto when = schedule(QDate(2026, 3, 27), "t1");
    ASSERT_TRUE(when.has_value());
    EXPECT_EQ(*when, QDateTime(QDate(2026, 3, 27), QTime(9, 0), kZone));
    timers.advance(59 * 1000);
    EXPECT_TRUE(backend.shown.isEmpty());
    timers.advance(1000);
    ASSERT_EQ(backend.shown.size(), 1);
    EXPECT_EQ(backend.shown[0].title, QStringLiteral("Quillora - Task"));
    EXPECT_EQ(backend.shown[0].body, QStringLiteral("Call the bank"));
    EXPECT_EQ(backend.shown[0].payload, QStringLiteral("t1"));
    EXPECT_EQ(backend.shown[0].id, NotificationService::reminderId("t1"));

    timers.advance(60 * 1000);  // now 9:01
    EXPECT_FALSE(schedule(QDate(2026, 3, 27), "t2").has_value());
    EXPECT_FALSE(schedule(QDate(2026, 3, 20), "t3").has_value());
    EXPECT_FALSE(service->hasReminder("t2"));
}

// The title follows the interface's language when the reminder comes, not when it was set.
TEST_F(NotificationServiceTest, ReminderTitleIsInTheLanguageOfTheMomentItComes) {
    QString language = QStringLiteral("de");
    service->setTexts([&language] { return lookupL10n(language); });
    ASSERT_TRUE(schedule(QDate(2026, 3, 27), "t1").has_value());
    language = QStringLiteral("sk");
    timers.advance(60 * 1000);
    ASSERT_EQ(backend.shown.size(), 1);
    EXPECT_EQ(backend.shown[0].title, QStringLiteral("Quillora - Úloha"));
    language = QStringLiteral("zh");
    ASSERT_TRUE(schedule(QDate(2026, 3, 28), "t2").has_value());
    timers.advance(24 * 3600 * 1000);
    ASSERT_EQ(backend.shown.size(), 2);
    EXPECT_EQ(backend.shown[1].title, QStringLiteral("Quillora - 任务"));
}

TEST_F(NotificationServiceTest, LaterDayAcrossDaylightSavingComesAtLocalTime) {
    const auto when = schedule(QDate(2026, 3, 30), "t1");
    ASSERT_TRUE(when.has_value());
    // 3 days and one minute of wall clock, but one hour fewer of real time.
    const qint64 expectedMs = (3LL * 24 * 3600 + 60 - 3600) * 1000;
    EXPECT_EQ(start.msecsTo(*when), expectedMs);
    timers.advance(static_cast<int>(expectedMs - 1000));
    EXPECT_TRUE(backend.shown.isEmpty());
    timers.advance(1000);
    ASSERT_EQ(backend.shown.size(), 1);
    EXPECT_EQ(backend.shown[0].at.toTimeZone(kZone).time(), QTime(9, 0));
}

TEST_F(NotificationServiceTest, CancelledOrReplacedReminderDoesNotCome) {
    ASSERT_TRUE(schedule(QDate(2026, 3, 28), "t1").has_value());
    QCoro::waitFor(service->cancelTaskReminder("t1"));
    EXPECT_FALSE(service->hasReminder("t1"));
    ASSERT_TRUE(schedule(QDate(2026, 3, 28), "t2", "old").has_value());
    ASSERT_TRUE(schedule(QDate(2026, 3, 29), "t2", "new").has_value());
    QCoro::waitFor(service->cancelTaskReminder("never-scheduled"));
    timers.advance(3 * 24 * 3600 * 1000);
    ASSERT_EQ(backend.shown.size(), 1);
    EXPECT_EQ(backend.shown[0].body, QStringLiteral("new"));
}

TEST_F(NotificationServiceTest, InstantNotificationsGetDistinctIdsAndFailuresAreSwallowed) {
    QCoro::waitFor(service->showInstantNotification("Same", "one"));
    timers.advance(1);
    QCoro::waitFor(service->showInstantNotification("Same", "two"));
    ASSERT_EQ(backend.shown.size(), 2);
    EXPECT_NE(backend.shown[0].id, backend.shown[1].id);
    for (const auto& s : backend.shown) EXPECT_LT(s.id, 2147483647u);
    backend.fail = true;
    EXPECT_NO_THROW(QCoro::waitFor(service->showInstantNotification("Gone", "x")));
    EXPECT_TRUE(service->isInitialized());
    // A warning that must reach the user learns that it did not, to be shown elsewhere.
    EXPECT_THROW(TaskWaiter::wait(service->showInstantNotificationOrThrow("Gone", "x")), std::runtime_error);
}

TEST(NotificationIds, StableAcrossRunsAndNonNegative) {
    // Fixed values: a reminder scheduled in one run is cancelled by id in a later one.
    EXPECT_EQ(NotificationService::stableHash(""), 2166136261u);
    EXPECT_EQ(NotificationService::stableHash("a"), 0xe40c292cu);
    EXPECT_EQ(NotificationService::reminderId("a"), 0xe40c292cu & 0x7fffffffu);
    EXPECT_NE(NotificationService::reminderId("task-1"), NotificationService::reminderId("task-2"));
}

}  // namespace
}  // namespace quillora::test
