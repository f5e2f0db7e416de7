/*
 * Keeps task rows and their desktop reminders together. A change goes to the database, and the
 * stored row then decides whether a reminder is armed; the moment it will come at is written back
 * to that row. Reminder errors end in the log, while errors of the main database write reach the
 * caller. The task lists pass through a filter that depends on the vault's key, and a separate
 * path turns a transcript into a parsed task without storing it.
 */
#include "core/services/notes/tasks_repository.h"

#include <QJsonDocument>
#include <QUuid>
#include <exception>

#include "core/database/database_exception.h"
#include "core/services/llm_service.h"
#include "core/services/security/vault_cipher.h"
#include "core/services/settings/settings_service.h"
#include "core/services/notes/task_reminder_scheduler.h"
#include "core/services/notes/task_response_parser.h"

namespace quillora {

namespace {

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

TasksRepository::TasksRepository(AppDatabase& db, TaskReminderScheduler& reminders, std::unique_ptr<LLMService> llm,
                                 SettingsSource settings, const VaultCipher* vault)
    : db_(db),
      reminders_(reminders),
      llm_(std::move(llm)),
      settings_(std::move(settings)),
      vault_(vault) {}

TasksRepository::~TasksRepository() = default;

// Without a source given to the constructor this is the process-wide store.
SettingsService& TasksRepository::settings() const { return settings_ ? settings_() : SettingsService::instance(); }

QCoro::Task<Task> TasksRepository::createTask(QString noteId, QString title, std::optional<QString> notes,
                                              std::optional<QDateTime> dueDate) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QDateTime now = db_.now();
    TasksCompanion row = TasksCompanion::insert(id, noteId, title);
    row.notes = notes;
    row.dueDate = dueDate;
    row.createdAt = now;
    row.updatedAt = now;
    co_await db_.createTask(row);
    // Read back so that the reminder and the caller both work from the row as stored, not from the
    // values passed in.
    const std::optional<Task> stored = co_await db_.getTaskById(id);
    if (!stored) throw DatabaseException(QStringLiteral("Failed to read task after creation: ") + id);
    co_await scheduleTaskReminder(*stored);
    Task copy = *stored;
    co_return copy;
}

QCoro::Task<void> TasksRepository::updateTask(QString taskId, QString title, std::optional<QString> notes,
                                              std::optional<QDateTime> dueDate) {
    TasksCompanion change;
    change.title = title;
    // Only fields set in the companion are meant to change, so an absent argument must leave its
    // field unset.
    if (notes) change.notes = notes;
    if (dueDate) change.dueDate = dueDate;
    change.updatedAt = db_.now();
    co_await db_.updateTask(taskId, change);

    // The row is already written, so a failed re-read is logged instead of making the update look
    // failed. The re-read is needed because the caller may have left out the due date, and the
    // reminder must follow the stored one.
    std::optional<QString> failure;
    try {
        const std::optional<Task> task = co_await db_.getTaskById(taskId);
        if (task) co_await scheduleTaskReminder(*task);
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    if (failure) log_.debug(QStringLiteral(" Could not update notification: ") + *failure);
}

QCoro::Task<void> TasksRepository::completeTask(QString taskId) {
    // Database first: if this throws, the task is still open and its reminder stays armed.
    co_await db_.completeTask(taskId);
    co_await cancelReminder(taskId);
}

QCoro::Task<void> TasksRepository::uncompleteTask(QString taskId) {
    co_await db_.uncompleteTask(taskId);
    // Read after the change, because scheduling skips a task still marked completed. An unknown id
    // ends here quietly.
    const std::optional<Task> task = co_await db_.getTaskById(taskId);
    if (task) co_await scheduleTaskReminder(*task);
}

QCoro::Task<void> TasksRepository::deleteTask(QString taskId) {
    // A cancellation that fails is only logged, so it cannot keep the task from being deleted.
    co_await cancelReminder(taskId);
    co_await db_.deleteTask(taskId);
}

// The reminder is addressed by the task id and does not depend on the note, so it needs no
// rescheduling.
QCoro::Task<void> TasksRepository::moveTaskToNote(QString taskId, QString noteId) {
    TasksCompanion change;
    change.noteId = noteId;
    change.updatedAt = db_.now();
    co_await db_.updateTask(taskId, change);
}

QCoro::Task<std::optional<Task>> TasksRepository::getTaskForNote(QString noteId) {
    co_return co_await db_.getTaskByNoteId(noteId);
}

QCoro::Task<QSet<QString>> TasksRepository::getNoteIdsWithTasks() { co_return co_await db_.getNoteIdsWithTasks(); }

QCoro::Task<QList<Task>> TasksRepository::shown(QList<Task> tasks) {
    // The locked ids are queried only when they can matter: a vault was given, it holds no key,
    // and there is something to filter.
    if (vault_ && !vault_->hasKey() && !tasks.isEmpty()) {
        const QSet<QString> hidden = co_await db_.getLockedNoteIds();
        if (!hidden.isEmpty()) tasks.removeIf([&hidden](const Task& task) { return hidden.contains(task.noteId); });
    }
    co_return tasks;
}

QCoro::Task<QList<Task>> TasksRepository::getPendingTasks() {
    QList<Task> tasks = co_await db_.getPendingTasks();
    co_return co_await shown(std::move(tasks));
}

QCoro::Task<int> TasksRepository::getPendingTasksCount() {
    // Counts the filtered list, so the number agrees with what getPendingTasks shows.
    const QList<Task> pending = co_await getPendingTasks();
    co_return static_cast<int>(pending.size());
}

QCoro::Task<QList<Task>> TasksRepository::getAllTasks() {
    QList<Task> tasks = co_await db_.getAllTasks();
    co_return co_await shown(std::move(tasks));
}

QCoro::Task<QList<Task>> TasksRepository::getTasksForProject(QString projectId) {
    QList<Task> tasks = co_await db_.getTasksForProject(projectId);
    co_return co_await shown(std::move(tasks));
}

QCoro::Task<void> TasksRepository::scheduleTaskReminder(Task task) {
    std::optional<QString> failure;
    try {
        const bool enabled = co_await settings().getTaskRemindersEnabled();
        // Stays empty unless a reminder is armed below, and is written in either case: a completed
        // or undated task gets its stored moment cleared. If a step before the write throws, the
        // old moment remains.
        std::optional<QDateTime> fireAt;
        // Switching reminders off does not cancel one armed earlier; it stays until the
        // task is completed or deleted.
        if (enabled && task.dueDate && !task.isCompleted) {
            co_await reminders_.requestPermission();
            // Only the day is passed on; a due moment of 23:59 on 10 May becomes 10 May, and the
            // scheduler picks the time.
            const QDate day = task.dueDate->date();
            fireAt = co_await reminders_.scheduleTaskReminder(day, task.id, task.title);
        }
        co_await db_.updateTaskNextFireAt(task.id, fireAt);
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    if (failure) log_.debug(QStringLiteral(" Could not schedule notification: ") + *failure);
}

QCoro::Task<void> TasksRepository::cancelReminder(QString taskId) {
    std::optional<QString> failure;
    try {
        co_await reminders_.cancelTaskReminder(taskId);
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    if (failure) log_.debug(QStringLiteral(" Could not cancel notification: ") + *failure);
}

QCoro::Task<void> TasksRepository::rescheduleAllReminders() {
    std::optional<QString> failure;
    try {
        co_await rescheduleAll();
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    if (failure) log_.debug(QStringLiteral(" Failed to reschedule reminders: ") + *failure);
}

// Does not catch, so the first error ends the loop and is logged by rescheduleAllReminders. Tasks
// handled before it keep their new reminders; the later ones are left as they were.
QCoro::Task<void> TasksRepository::rescheduleAll() {
    const bool enabled = co_await settings().getTaskRemindersEnabled();
    if (!enabled) {
        log_.debug(QStringLiteral(" Reminders sú vypnuté, skip"));
        co_return;
    }
    // Taken straight from the database, not through getPendingTasks, so a closed vault does not
    // leave tasks out of the rearming.
    const QList<Task> pending = co_await db_.getPendingTasks();
    int scheduled = 0;
    for (const Task& task : pending) {
        if (!task.dueDate) continue;
        const QDate day = task.dueDate->date();
        const std::optional<QDateTime> fireAt = co_await reminders_.scheduleTaskReminder(day, task.id, task.title);
        co_await db_.updateTaskNextFireAt(task.id, fireAt);
        // An empty moment is stored but not counted: of 5 pending tasks, 3 with a due date and one
        // of those already past, the log says 2 of 5.
        if (fireAt) ++scheduled;
    }
    log_.debug(QStringLiteral(" Preplánovaných %1 reminders z %2 úloh").arg(scheduled).arg(pending.size()));
}

QCoro::Task<ParsedTask> TasksRepository::generateTaskFromNote(QString transcript) {
    log_.debug(QStringLiteral(" generateTaskFromNote called, transcript length: %1").arg(transcript.size()));
    const LLMResponse response = co_await llm_->generateTaskFromNote(transcript);
    const std::optional<QString>& content = response.content();
    log_.debug(QStringLiteral(" LLM response: success=%1, error=%2, content=%3")
                   .arg(boolText(response.success()), response.errorMessage().value_or(QStringLiteral("null")),
                        content ? content->left(100) : QStringLiteral("null")));
    if (!response.success() || !content) {
        if (!response.success())
            log_.debug(QStringLiteral(" Failed to generate task: ") + response.errorMessage().value_or(QString()));
        ParsedTask none;
        // Only an unsuccessful response is handed on; a successful one without content gives a
        // plain empty result.
        if (!response.success()) none.failedAnswer = response;
        co_return none;
    }
    const QDate today = db_.now().date();
    // JSON has priority: once an object is extracted its result is final, even when it holds no
    // task, and the text parser is not tried.
    if (const std::optional<QJsonObject> json = response.extractJson()) {
        log_.debug(QStringLiteral(" Extracted JSON: ") + QString::fromUtf8(QJsonDocument(*json).toJson(QJsonDocument::Compact)));
        const ParsedTask parsed = TaskResponseParser::parseJson(*json, today);
        log_.debug(QStringLiteral(" Parsed JSON result: hasTask=%1, title=%2")
                       .arg(boolText(parsed.hasTask), parsed.title.value_or(QStringLiteral("null"))));
        co_return parsed;
    }
    log_.debug(QStringLiteral(" Falling back to text parsing"));
    co_return TaskResponseParser::parseText(*content, today);
}

}  // namespace quillora
