#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "core/database/sql_connection.h"
#include "core/database/tables/tasks_table.h"

namespace quillora {

// Tasks taken from notes. Completing stamps updated_at; reopening does not (the
// reminder step that follows it does).
class TasksDao {
public:
    static QSet<QString> getNoteIdsWithTasks(const SqlConnection& db);
    static QList<Task> getPendingTasks(const SqlConnection& db);
    static QList<Task> getAllTasks(const SqlConnection& db);
    static QList<Task> getTasksForProject(const SqlConnection& db, const QString& projectId);
    static std::optional<Task> getTaskById(const SqlConnection& db, const QString& id);
    // A note can carry several tasks after a merge: the oldest open one, else the oldest.
    static std::optional<Task> getTaskByNoteId(const SqlConnection& db, const QString& noteId);
    static void createTask(const SqlConnection& db, const TasksCompanion& task);
    static void updateTask(const SqlConnection& db, const QString& id, const TasksCompanion& task);
    static void deleteTask(const SqlConnection& db, const QString& id, const QDateTime& now);
    static void completeTask(const SqlConnection& db, const QString& id, const QDateTime& now);
    static void uncompleteTask(const SqlConnection& db, const QString& id);
    static void updateTaskNextFireAt(const SqlConnection& db, const QString& id, const std::optional<QDateTime>& time,
                                     const QDateTime& now);
};

}  // namespace quillora
