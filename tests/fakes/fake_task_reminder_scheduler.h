#pragma once

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QTime>
#include <functional>

#include "core/services/notes/task_reminder_scheduler.h"

namespace quillora::test {

// Reminders held in a map, armed at the due day's reminder time unless that moment has
// passed on the given clock; every call is recorded ("permission", "schedule <id>",
// "cancel <id>") and each kind of call can be made to throw.
class FakeTaskReminderScheduler : public TaskReminderScheduler {
public:
    explicit FakeTaskReminderScheduler(std::function<QDateTime()> clock) : clock_(std::move(clock)) {}

    QCoro::Task<bool> requestPermission() override;
    QCoro::Task<std::optional<QDateTime>> scheduleTaskReminder(QDate dueDate, QString taskId, QString title) override;
    QCoro::Task<void> cancelTaskReminder(QString taskId) override;

    QTime reminderTime{9, 0};
    bool failSchedule = false;
    bool failCancel = false;
    // Throws on the schedule call of this task id only.
    QString failScheduleOf;

    QStringList calls;
    // Task id to the moment of its armed reminder.
    QHash<QString, QDateTime> armed;
    QHash<QString, QString> titles;

private:
    std::function<QDateTime()> clock_;
};

}  // namespace quillora::test
