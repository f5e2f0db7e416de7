#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quillora {

// What the tasks repository needs of the desktop notifications: one reminder per task,
// addressed by the task id, at the task's due day and the reminder time of the settings.
class TaskReminderScheduler {
public:
    virtual ~TaskReminderScheduler() = default;

    virtual QCoro::Task<bool> requestPermission() = 0;
    // The local moment the reminder will come at, or none when that moment has passed
    // or scheduling failed.
    virtual QCoro::Task<std::optional<QDateTime>> scheduleTaskReminder(QDate dueDate, QString taskId,
                                                                       QString title) = 0;
    virtual QCoro::Task<void> cancelTaskReminder(QString taskId) = 0;
};

}  // namespace quillora
