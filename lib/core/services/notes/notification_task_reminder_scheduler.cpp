/*
 * Forwards task reminder calls unchanged to the notification service and awaits its answer, so
 * callers depend on the scheduler interface alone. Nothing is caught or stored here: an exception
 * from the service reaches whoever awaits the call.
 */
#include "core/services/notes/notification_task_reminder_scheduler.h"

#include "core/services/notifications/notification_service.h"

namespace quillora {

QCoro::Task<bool> NotificationTaskReminderScheduler::requestPermission() {
    co_return co_await notifications_.requestPermission();
}

QCoro::Task<std::optional<QDateTime>> NotificationTaskReminderScheduler::scheduleTaskReminder(QDate dueDate,
                                                                                              QString taskId,
                                                                                              QString title) {
    co_return co_await notifications_.scheduleTaskReminder(dueDate, taskId, title);
}

QCoro::Task<void> NotificationTaskReminderScheduler::cancelTaskReminder(QString taskId) {
    co_await notifications_.cancelTaskReminder(taskId);
}

}  // namespace quillora
