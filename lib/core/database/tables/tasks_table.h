/*
 * Declares the tasks table, in which each row carries the id of a note, a title and its own
 * completion state. The column list produces the full row Task and the partial row TasksCompanion,
 * and TasksTable ties them together.
 */
#pragma once

#include "core/database/table.h"
#include "core/database/table_macros.h"

namespace quillora {

// isCompleted and completedAt are separate columns with no link between them in this list, so code
// that changes one has to keep the other in step. The due, completion and next fire times are
// nullable, so a task can exist without them.
#define QUILLORA_TASKS_COLUMNS(X)                                       \
    X(id, "id", Text, NotNull, "")                                      \
    X(noteId, "note_id", Text, NotNull, "")                             \
    X(title, "title", Text, NotNull, "")                                \
    X(notes, "notes", Text, Nullable, "")                               \
    X(dueDate, "due_date", DateTime, Nullable, "")                      \
    X(isCompleted, "is_completed", Boolean, NotNull, "0")               \
    X(completedAt, "completed_at", DateTime, Nullable, "")              \
    X(nextFireAt, "next_fire_at", DateTime, Nullable, "")               \
    X(createdAt, "created_at", DateTime, NotNull, QUILLORA_SQL_NOW)     \
    X(updatedAt, "updated_at", DateTime, NotNull, QUILLORA_SQL_NOW)     \
    X(syncedAt, "synced_at", DateTime, Nullable, "")

#define QUILLORA_TASKS_INSERT                                                  \
    static TasksCompanion insert(QString id, QString noteId, QString title) { \
        TasksCompanion c;                                                      \
        c.id = std::move(id);                                                  \
        c.noteId = std::move(noteId);                                          \
        c.title = std::move(title);                                            \
        return c;                                                              \
    }

QUILLORA_DECLARE_ROW(Task, TasksCompanion, "tasks", QUILLORA_TASKS_COLUMNS, QUILLORA_TASKS_INSERT, QStringLiteral("id"))

using TasksTable = Table<Task, TasksCompanion>;

}  // namespace quillora
