/*
 * Reads tasks, projects and notes from the repositories, keeps them in memory as three lists and
 * flattens the chosen one into rows for the page. load() alone refills lists_ and projects_;
 * rebuildRows() works from that memory, so a filter change reads nothing from the store. Toggling,
 * deleting and undoing write to the repository and then run load() again. The coroutines hold a
 * LifeToken and test it after a co_await before touching members, because the controller can be
 * destroyed while they are suspended.
 */
#include "features/tasks/screens/tasks_screen_controller.h"

#include <QColor>

#include "core/utils/logger.h"
#include "core/widgets/snackbar_queue.h"
#include "core/services/notes/notes_repository.h"
#include "core/notes/repositories/projects_repository.h"
#include "core/services/notes/tasks_repository.h"
#include "l10n/l10n_delegate.h"
#include "l10n/l10n_scope.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

namespace {

// The failure being handled, in the language of `texts`; its raw message goes to the log.
QString textOf(const L10n& texts, const std::exception& e) {
    Logger::print(QStringLiteral("[TASKS] ") + QString::fromUtf8(e.what()));
    // std::current_exception() is null outside a handler, so this function must be called from
    // within a catch block.
    return shownErrorText(texts, std::current_exception());
}

QString toneName(TaskLists::DueTone tone) {
    switch (tone) {
    case TaskLists::DueTone::today: return QStringLiteral("today");
    case TaskLists::DueTone::overdue: return QStringLiteral("overdue");
    // Neutral leaves the switch, so it shares the final return with a value outside the enum.
    case TaskLists::DueTone::neutral: break;
    }
    return QStringLiteral("neutral");
}

}  // namespace

TasksScreenController::TasksScreenController(Dependencies deps, QObject* parent)
    : QObject(parent), deps_(std::move(deps)), rows_(this) {}

L10n TasksScreenController::texts() const {
    // Without an L10nScope the texts are English.
    return deps_.l10n ? deps_.l10n->current() : lookupL10n(QStringLiteral("en"));
}

QDateTime TasksScreenController::now() const { return deps_.clock ? deps_.clock() : QDateTime::currentDateTime(); }

void TasksScreenController::say(const QString& text, const QString& kind) {
    if (deps_.messages) deps_.messages->show({text, kind});
}

void TasksScreenController::setFilter(int filter) {
    // Values from QML are clamped before the cast: -1 becomes 0 and 7 becomes 2, so the cast gets
    // no number outside 0 to 2.
    const auto next = static_cast<TaskFilter>(qBound(0, filter, 2));
    if (next == filter_) return;
    filter_ = next;
    // The rows are rebuilt before changed() is emitted, so a listener that reads them finds the
    // new filter's rows.
    rebuildRows();
    emit changed();
}

QCoro::Task<void> TasksScreenController::load() {
    const LifeToken alive = guard_.token();
    loading_ = true;
    emit changed();
    try {
        // A page closed meanwhile takes its dependencies with it: stop at once.
        const QList<Task> tasks = co_await deps_.tasks->getAllTasks();
        if (!alive) co_return;
        const QList<ProjectModel> projects = co_await deps_.projects->getAllProjects();
        if (!alive) co_return;
        QList<TaskWithContext> entries;
        for (const Task& task : tasks) {
            // The notes are read one after another, one call per task, and the result is kept with
            // the task even when no note was found.
            const auto note = co_await deps_.notes->getNoteById(task.noteId);
            if (!alive) co_return;
            entries << TaskWithContext{task, note};
        }
        // Members are replaced only after the last read has succeeded, with no suspension in
        // between: a read that throws leaves the previous lists and rows on the page. projects_
        // and lists_ must both be filled before rebuildRows(), which reads them.
        projects_.clear();
        for (const ProjectModel& p : projects) projects_.insert(p.id, p);
        lists_ = TaskLists::split(entries, now());
        rebuildRows();
    } catch (const std::exception& e) {
        if (!alive) co_return;
        say(texts().error(textOf(texts(), e)), QStringLiteral("error"));
    }
    // Reached after success and after a reported failure alike, so the loading state ends either
    // way. The signal also announces the three counts.
    loading_ = false;
    emit changed();
}

void TasksScreenController::rebuildRows() {
    const L10n l = texts();
    // Read once, so that all rows are dated against the same moment.
    const QDateTime time = now();
    const bool done = filter_ == TaskFilter::completed;
    QList<QVariantMap> rows;
    // Display names go into a copy. projects_ keeps the stored names, and each rebuild derives the
    // shown ones again in the current language.
    QHash<QString, ProjectModel> named = projects_;
    for (ProjectModel& p : named) p.name = p.shownName(l);
    for (const TaskGroup& group : TaskLists::groupByProject(lists_.of(filter_), named, l.tasksInboxGroup())) {
        // The prefixes keep keys distinct when a project and a task share an id: "x" gives
        // "group:x" and "task:x". Tasks without a project fall under the bare key "group:".
        const QString groupKey = QStringLiteral("group:") + group.projectId.value_or(QString());
        rows << QVariantMap{{"key", groupKey},
                            {"kind", "group"},
                            {"icon", group.icon},
                            {"name", group.name},
                            {"color", QColor::fromRgba(group.color)},
                            {"count", int(group.tasks.size())}};
        for (const TaskWithContext& entry : group.tasks) {
            const Task& t = entry.task;
            // The completed list shows the completion date with the tone "done"; the other two
            // show the due date with a tone worked out from it.
            const QString date = done ? TaskLists::completedDateText(t.completedAt, time, l)
                                      : TaskLists::dueDateText(t.dueDate, time, l);
            rows << QVariantMap{{"key", QStringLiteral("task:") + t.id},
                                {"kind", "task"},
                                {"taskId", t.id},
                                {"title", t.title},
                                {"dateText", date},
                                {"dateTone", done ? QStringLiteral("done") : toneName(TaskLists::dueTone(t.dueDate, time))},
                                {"hasNotes", t.notes && !t.notes->isEmpty()},
                                {"completed", t.isCompleted}};
        }
    }
    rows_.setRows(rows);
}

const TaskWithContext* TasksScreenController::find(const QString& taskId) const {
    // The result points into lists_ and dangles once load() replaces them, so callers copy what
    // they need before a co_await.
    for (const auto* list : {&lists_.pending, &lists_.overdue, &lists_.completed})
        for (const TaskWithContext& entry : *list)
            if (entry.task.id == taskId) return &entry;
    return nullptr;
}

QCoro::Task<void> TasksScreenController::toggleTask(QString taskId) {
    const LifeToken alive = guard_.token();
    TasksScreenController* const self = this;
    const TaskWithContext* entry = find(taskId);
    if (!entry) co_return;
    // Copied before the first suspension, since a reload may replace the entry meanwhile. It also
    // decides later whether an undo is offered.
    const bool reopen = entry->task.isCompleted;
    TasksRepository* tasks = deps_.tasks;
    try {
        if (reopen)
            co_await tasks->uncompleteTask(taskId);
        else
            co_await tasks->completeTask(taskId);
    } catch (const std::exception& e) {
        if (alive) say(texts().error(textOf(texts(), e)), QStringLiteral("error"));
        // After a failed write nothing is reloaded: the lists still show the task as it was.
        co_return;
    }
    if (!alive) co_return;
    co_await load();
    // Only completing offers an undo; reopening a task ends here.
    if (!alive || reopen || !deps_.messages) co_return;
    SnackbarQueue::Message message{texts().taskCompleted(), QStringLiteral("success"), undoMs};
    message.actionText = texts().undo();
    // The snackbar may outlive the page, so the action carries the token and the repository
    // pointer itself. Undoing still writes to the store when the page is gone; only the error
    // message and the reload need a living controller.
    message.action = [alive, self, tasks, taskId] {
        // The values are passed as parameters because a coroutine copies those into its own frame,
        // whereas captures live in the closure, which may be destroyed while the coroutine is
        // suspended.
        [](LifeToken alive, TasksScreenController* self, TasksRepository* tasks, QString taskId) -> QCoro::Task<void> {
            try {
                co_await tasks->uncompleteTask(taskId);
            } catch (const std::exception& e) {
                if (alive) self->say(self->texts().error(textOf(self->texts(), e)), QStringLiteral("error"));
            }
            if (alive) co_await self->load();
        }(alive, self, tasks, taskId);
    };
    deps_.messages->show(message);
}

QCoro::Task<void> TasksScreenController::deleteTaskTask(QString taskId) {
    const LifeToken alive = guard_.token();
    try {
        co_await deps_.tasks->deleteTask(taskId);
    } catch (const std::exception& e) {
        if (alive) say(texts().error(textOf(texts(), e)), QStringLiteral("error"));
    }
    // Placed after the handler because co_await is not allowed inside a catch block. The lists are
    // therefore reloaded after a failed delete too.
    if (alive) co_await load();
}

QCoro::Task<void> TasksScreenController::openTask(QString taskId) {
    const LifeToken alive = guard_.token();
    const TaskWithContext* entry = find(taskId);
    if (!entry) co_return;
    // The id is copied because entry may dangle after the co_await.
    const QString noteId = entry->task.noteId;
    const auto note = co_await deps_.notes->getNoteById(noteId);
    if (alive && note) emit openNote(note->id);
}

}  // namespace quillora
