/*
 * Lists tasks in the orders the callers need and writes changes to them. The simple lists let
 * SQLite sort through tasksWhere, while the project list is gathered in chunks and sorted in
 * memory. Completing, reopening and rescheduling a task each fill a companion with just the
 * columns concerned and pass it to updateTask. The time of a change comes from the caller as now;
 * no clock is read here.
 */
#include "core/database/daos/tasks_dao.h"

#include "core/database/daos/id_chunks.h"
#include "core/database/daos/tombstones_dao.h"
#include "core/database/database_schema.h"

namespace quillora {

namespace {
// Both where and order become part of the SQL text, so they must be fixed strings; values belong
// in args, in the order of their question marks.
QList<Task> tasksWhere(const SqlConnection& db, const QString& where, const QString& order,
                       const QList<SqlValue>& args = {}) {
    return db.select(DatabaseSchema::tasks(), QStringLiteral("SELECT * FROM tasks WHERE %1 ORDER BY %2").arg(where, order),
                     args);
}
}  // namespace

QSet<QString> TasksDao::getNoteIdsWithTasks(const SqlConnection& db) {
    QSet<QString> ids;
    db.query(QStringLiteral("SELECT DISTINCT note_id FROM tasks"), {},
             [&](const Statement& st) { ids.insert(fromSql<QString>(st.column(0))); });
    return ids;
}

// SQLite sorts NULL first in ascending order, so tasks without a due date come before dated ones.
QList<Task> TasksDao::getPendingTasks(const SqlConnection& db) {
    return tasksWhere(db, QStringLiteral("is_completed = 0"), QStringLiteral("due_date ASC, created_at ASC"));
}

QList<Task> TasksDao::getAllTasks(const SqlConnection& db) {
    // The condition 1 is true for each row; it only fills the WHERE that tasksWhere requires.
    return tasksWhere(db, QStringLiteral("1"), QStringLiteral("is_completed ASC, due_date ASC, created_at DESC"));
}

// Tasks hold no project of their own in this lookup: they are found through the notes of the
// project, first the note ids and then the tasks on those notes.
QList<Task> TasksDao::getTasksForProject(const SqlConnection& db, const QString& projectId) {
    QStringList noteIds;
    db.query(QStringLiteral("SELECT id FROM notes WHERE project_id = ?"), {projectId},
             [&](const Statement& st) { noteIds << fromSql<QString>(st.column(0)); });
    if (noteIds.isEmpty()) return {};
    QList<Task> tasks;
    IdChunks::forEach(noteIds, [&](const QString& marks, const QList<SqlValue>& values) {
        tasks << db.select(DatabaseSchema::tasks(),
                           QStringLiteral("SELECT * FROM tasks WHERE note_id IN (%1)").arg(marks), values);
        return 0;
    });
    // Sorted here, since chunks of a long id list come back one after another.
    std::stable_sort(tasks.begin(), tasks.end(), [](const Task& a, const Task& b) {
        // Open tasks come first, then those without a due date, then the earliest date. An open
        // task due on the 5th, an open undated one and a completed one due on the 1st end up as
        // undated, 5th, completed. Ties keep the order in which they were read, since the sort is
        // stable.
        if (a.isCompleted != b.isCompleted) return !a.isCompleted;
        if (a.dueDate.has_value() != b.dueDate.has_value()) return !a.dueDate.has_value();
        return a.dueDate && *a.dueDate < *b.dueDate;
    });
    return tasks;
}

std::optional<Task> TasksDao::getTaskById(const SqlConnection& db, const QString& id) {
    return db.selectOne(DatabaseSchema::tasks(), QStringLiteral("SELECT * FROM tasks WHERE id = ?"), {id});
}

// With several tasks on one note, an open one wins over a completed one, then the oldest; rowid
// settles equal creation times.
std::optional<Task> TasksDao::getTaskByNoteId(const SqlConnection& db, const QString& noteId) {
    return db.selectOne(DatabaseSchema::tasks(),
                        QStringLiteral("SELECT * FROM tasks WHERE note_id = ? "
                                       "ORDER BY is_completed ASC, created_at ASC, rowid ASC LIMIT 1"),
                        {noteId});
}

void TasksDao::createTask(const SqlConnection& db, const TasksCompanion& task) { db.insert(DatabaseSchema::tasks(), task); }

void TasksDao::updateTask(const SqlConnection& db, const QString& id, const TasksCompanion& task) {
    db.update(DatabaseSchema::tasks(), task, QStringLiteral("id = ?"), {id});
}

// The tombstone is recorded whether or not a row was deleted, as the count is not looked at.
void TasksDao::deleteTask(const SqlConnection& db, const QString& id, const QDateTime& now) {
    db.execute(QStringLiteral("DELETE FROM tasks WHERE id = ?"), {id});
    TombstonesDao::recordTombstone(db, QStringLiteral("task"), id, now);
}

void TasksDao::completeTask(const SqlConnection& db, const QString& id, const QDateTime& now) {
    TasksCompanion c;
    c.isCompleted = true;
    c.completedAt = now;
    c.updatedAt = now;
    updateTask(db, id, c);
}

void TasksDao::uncompleteTask(const SqlConnection& db, const QString& id) {
    TasksCompanion c;
    c.isCompleted = false;
    // An empty optional is assigned so that the column is written as NULL; leaving the field unset
    // would keep the old completion time.
    c.completedAt = std::optional<QDateTime>();
    updateTask(db, id, c);
}

// An empty time clears next_fire_at in the same way.
void TasksDao::updateTaskNextFireAt(const SqlConnection& db, const QString& id, const std::optional<QDateTime>& time,
                                    const QDateTime& now) {
    TasksCompanion c;
    c.nextFireAt = time;
    c.updatedAt = now;
    updateTask(db, id, c);
}

}  // namespace quillora
