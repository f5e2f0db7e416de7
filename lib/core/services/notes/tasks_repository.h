#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/database/app_database.h"
#include "core/utils/logger.h"
#include "core/services/notes/parsed_task.h"

namespace quillora {

class LLMService;
class SettingsService;
class TaskReminderScheduler;
class VaultCipher;

// The one way into the store for tasks. Each open task with a due date keeps one
// reminder with the desktop notifications in step with its row (`next_fire_at`);
// reminder failures are logged and never fail a task operation. Given the vault, its
// lists leave out the tasks of notes that a closed vault hides (as the notes
// repository does), so no task list shows or leads to such a note.
class TasksRepository {
public:
    // The settings store, looked up anew for every use (the process-wide one by default).
    using SettingsSource = std::function<SettingsService&()>;

    // `llm` is the repository's own client (`LlmClients::make` in the application); with
    // `vault`, a closed vault hides the tasks of a locked project's notes.
    TasksRepository(AppDatabase& db, TaskReminderScheduler& reminders, std::unique_ptr<LLMService> llm,
                    SettingsSource settings = {}, const VaultCipher* vault = nullptr);
    ~TasksRepository();
    TasksRepository(const TasksRepository&) = delete;
    TasksRepository& operator=(const TasksRepository&) = delete;

    // Throws when the row cannot be written or read back.
    QCoro::Task<Task> createTask(QString noteId, QString title, std::optional<QString> notes = std::nullopt,
                                 std::optional<QDateTime> dueDate = std::nullopt);
    // Absent notes or due date leave the stored ones as they are.
    QCoro::Task<void> updateTask(QString taskId, QString title, std::optional<QString> notes = std::nullopt,
                                 std::optional<QDateTime> dueDate = std::nullopt);
    QCoro::Task<void> completeTask(QString taskId);
    QCoro::Task<void> uncompleteTask(QString taskId);
    QCoro::Task<void> deleteTask(QString taskId);
    QCoro::Task<void> moveTaskToNote(QString taskId, QString noteId);

    // A note can hold several tasks after a merge: its oldest open one, else its oldest.
    QCoro::Task<std::optional<Task>> getTaskForNote(QString noteId);
    QCoro::Task<QSet<QString>> getNoteIdsWithTasks();
    QCoro::Task<QList<Task>> getPendingTasks();
    QCoro::Task<int> getPendingTasksCount();
    QCoro::Task<QList<Task>> getAllTasks();
    QCoro::Task<QList<Task>> getTasksForProject(QString projectId);

    // Arms the reminder of every open task with a due date (once notifications are up).
    QCoro::Task<void> rescheduleAllReminders();

    // Asks the language model for the one task in a transcript. A failed call gives the
    // empty result; a JSON answer with wrongly typed fields throws TaskResponseTypeError.
    QCoro::Task<ParsedTask> generateTaskFromNote(QString transcript);

private:
    QCoro::Task<void> scheduleTaskReminder(Task task);
    QCoro::Task<void> rescheduleAll();
    QCoro::Task<void> cancelReminder(QString taskId);
    SettingsService& settings() const;
    QCoro::Task<QList<Task>> shown(QList<Task> tasks);

    AppDatabase& db_;
    TaskReminderScheduler& reminders_;
    std::unique_ptr<LLMService> llm_;
    SettingsSource settings_;
    const VaultCipher* vault_;
    Logger log_{QStringLiteral("TASKS")};
};

}  // namespace quillora
