#pragma once

#include "core/utils/life_guard.h"
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <qcoro/qcorotask.h>

#include "core/widgets/keyed_rows_model.h"
#include "features/tasks/screens/task_lists.h"

namespace quillora {

class L10n;
class L10nScope;
class NotesRepository;
class ProjectsRepository;
class SnackbarQueue;
class TasksRepository;

// The tasks page: every task of the store split into pending, overdue and completed,
// the chosen list grouped by the project of each task's note. Completing offers an undo;
// every change, and the return from a note, reloads the three lists.
class TasksScreenController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(int filter READ filter WRITE setFilter NOTIFY changed)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY changed)
    Q_PROPERTY(int overdueCount READ overdueCount NOTIFY changed)
    Q_PROPERTY(int completedCount READ completedCount NOTIFY changed)
    Q_PROPERTY(QObject* rows READ rowsObject CONSTANT)
public:
    // The segments, in their order on the page.
    enum Filter { Pending, Overdue, Completed };
    Q_ENUM(Filter)
    static constexpr int undoMs = 3000;

    struct Dependencies {
        TasksRepository* tasks = nullptr;
        NotesRepository* notes = nullptr;
        ProjectsRepository* projects = nullptr;
        SnackbarQueue* messages = nullptr;
        L10nScope* l10n = nullptr;
        // The local time; the system clock when empty.
        std::function<QDateTime()> clock;
    };

    explicit TasksScreenController(Dependencies deps, QObject* parent = nullptr);

    bool loading() const { return loading_; }
    int filter() const { return int(filter_); }
    void setFilter(int filter);
    int pendingCount() const { return int(lists_.pending.size()); }
    int overdueCount() const { return int(lists_.overdue.size()); }
    int completedCount() const { return int(lists_.completed.size()); }
    // Group headers (kind "group": icon, name, color, count) each followed by its tasks
    // (kind "task": taskId, title, dateText, dateTone "neutral"|"today"|"overdue"|"done",
    // hasNotes, completed).
    KeyedRowsModel& rows() { return rows_; }

    Q_INVOKABLE void reload() { load(); }
    QCoro::Task<void> load();
    Q_INVOKABLE void toggle(const QString& taskId) { toggleTask(taskId); }
    QCoro::Task<void> toggleTask(QString taskId);
    // After the page's confirmation.
    Q_INVOKABLE void deleteTask(const QString& taskId) { deleteTaskTask(taskId); }
    QCoro::Task<void> deleteTaskTask(QString taskId);
    // Emits `openNote` when the task's note exists; nothing otherwise.
    Q_INVOKABLE void open(const QString& taskId) { openTask(taskId); }
    QCoro::Task<void> openTask(QString taskId);

signals:
    void changed();
    void openNote(const QString& noteId);

private:
    QObject* rowsObject() { return &rows_; }
    L10n texts() const;
    QDateTime now() const;
    void say(const QString& text, const QString& kind);
    void rebuildRows();
    const TaskWithContext* find(const QString& taskId) const;

    Dependencies deps_;
    bool loading_ = true;
    TaskFilter filter_ = TaskFilter::pending;
    TaskLists lists_;
    QHash<QString, ProjectModel> projects_;
    KeyedRowsModel rows_;
    // Last: ends the tokens of work still under way before the other members go.
    LifeGuard guard_;
};

}  // namespace quillora
