/*
 * Describes the projects table once, as a column list, from which QUILLORA_DECLARE_ROW makes the
 * full row Project and the partial row ProjectsCompanion. Table then joins the two under the name
 * ProjectsTable. Because the row types come from the list, a column is added, renamed or retyped
 * there and not in a hand-written struct.
 */
#pragma once

#include "core/database/table.h"
#include "core/database/table_macros.h"

namespace quillora {

// X is a macro applied to one column at a time: C++ field, SQL name, type, nullability and
// default. Defaults are SQL text, so a string carries its own single quotes inside the C++ quotes,
// as in "'#6366F1'", while the number 0 has none.
#define QUILLORA_PROJECTS_COLUMNS(X)                                    \
    X(id, "id", Text, NotNull, "")                                      \
    X(name, "name", Text, NotNull, "")                                  \
    X(description, "description", Text, Nullable, "")                  \
    X(color, "color", Text, NotNull, "'#6366F1'")                       \
    X(icon, "icon", Text, NotNull, "'📁'")                              \
    X(sortOrder, "sort_order", Integer, NotNull, "0")                   \
    X(isArchived, "is_archived", Boolean, NotNull, "0")                 \
    X(isSystem, "is_system", Boolean, NotNull, "0")                     \
    X(createdAt, "created_at", DateTime, NotNull, QUILLORA_SQL_NOW)     \
    X(updatedAt, "updated_at", DateTime, NotNull, QUILLORA_SQL_NOW)     \
    X(lastUsedAt, "last_used_at", DateTime, Nullable, "")               \
    X(synthesisText, "synthesis_text", Text, Nullable, "")              \
    X(synthesizedAt, "synthesized_at", DateTime, Nullable, "")          \
    X(context, "context", Text, Nullable, "")                          \
    X(isLocked, "is_locked", Boolean, NotNull, "0")                     \
    X(syncedAt, "synced_at", DateTime, Nullable, "")

#define QUILLORA_PROJECTS_INSERT                                               \
    static ProjectsCompanion insert(QString id, QString name) {               \
        ProjectsCompanion c;                                                   \
        c.id = std::move(id);                                                  \
        c.name = std::move(name);                                              \
        return c;                                                              \
    }

// The list and the insert body are passed by macro name, so the commas inside them do not split
// the arguments here.
QUILLORA_DECLARE_ROW(Project, ProjectsCompanion, "projects", QUILLORA_PROJECTS_COLUMNS, QUILLORA_PROJECTS_INSERT,
                     QStringLiteral("id"))

using ProjectsTable = Table<Project, ProjectsCompanion>;

}  // namespace quillora
