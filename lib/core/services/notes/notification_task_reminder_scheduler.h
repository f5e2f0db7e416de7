/*
 * Binds the task reminder interface to the notification service through one held reference; the
 * overrides add no state of their own.
 */
#pragma once

#include "core/services/notes/task_reminder_scheduler.h"

namespace quillora {

class NotificationService;

// Task reminders through the process-wide notification service.
class NotificationTaskReminderScheduler : public TaskReminderScheduler {
public:
    explicit NotificationTaskReminderScheduler(NotificationService& notifications) : notifications_(notifications) {}

    QCoro::Task<bool> requestPermission() override;
    QCoro::Task<std::optional<QDateTime>> scheduleTaskReminder(QDate dueDate, QString taskId, QString title) override;
    QCoro::Task<void> cancelTaskReminder(QString taskId) override;

private:
    // Borrowed, not owned: the service must outlive this object and its unfinished calls.
    NotificationService& notifications_;
};

}  // namespace quillora
