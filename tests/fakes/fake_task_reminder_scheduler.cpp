/*
 * Each call is logged in `calls` before it can throw, so failed attempts show up as well, while
 * the two maps change only after the failure checks have passed.
 */
#include "fakes/fake_task_reminder_scheduler.h"

#include <stdexcept>

namespace quillora::test {

QCoro::Task<bool> FakeTaskReminderScheduler::requestPermission() {
    calls << QStringLiteral("permission");
    co_return true;
}

QCoro::Task<std::optional<QDateTime>> FakeTaskReminderScheduler::scheduleTaskReminder(QDate dueDate, QString taskId,
                                                                                      QString title) {
    calls << QStringLiteral("schedule ") + taskId;
    if (failSchedule || taskId == failScheduleOf) throw std::runtime_error("notification platform gone");
    const QDateTime at(dueDate, reminderTime);
    // With `reminderTime` at 09:00 and a task due today, a clock at 09:01 gives nullopt and arms
    // nothing, but exactly 09:00 still arms.
    if (at < clock_()) co_return std::nullopt;
    armed.insert(taskId, at);
    titles.insert(taskId, title);
    co_return at;
}

QCoro::Task<void> FakeTaskReminderScheduler::cancelTaskReminder(QString taskId) {
    calls << QStringLiteral("cancel ") + taskId;
    if (failCancel) throw std::runtime_error("notification platform gone");
    armed.remove(taskId);
    co_return;
}

}  // namespace quillora::test
