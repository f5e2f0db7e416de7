/*
 * Declares the tags table from one column list, giving the full row Tag and the partial row
 * TagsCompanion, which TagsTable puts together for callers.
 */
#pragma once

#include "core/database/table.h"
#include "core/database/table_macros.h"

namespace quillora {

// usageCount has the SQL default 0, and lastFilteredAt is nullable, so a tag with no filtering
// behind it can hold null and needs no invented date.
#define QUILLORA_TAGS_COLUMNS(X)                                        \
    X(id, "id", Text, NotNull, "")                                      \
    X(name, "name", Text, NotNull, "")                                  \
    X(color, "color", Text, NotNull, "'6366F1'")                        \
    X(usageCount, "usage_count", Integer, NotNull, "0")                 \
    X(lastFilteredAt, "last_filtered_at", DateTime, Nullable, "")       \
    X(createdAt, "created_at", DateTime, NotNull, QUILLORA_SQL_NOW)     \
    X(updatedAt, "updated_at", DateTime, NotNull, QUILLORA_SQL_NOW)     \
    X(syncedAt, "synced_at", DateTime, Nullable, "")

// Fills in id and name alone. The count and the times stay as a new companion has them, for the
// caller to set or leave.
#define QUILLORA_TAGS_INSERT                                                   \
    static TagsCompanion insert(QString id, QString name) {                   \
        TagsCompanion c;                                                       \
        c.id = std::move(id);                                                  \
        c.name = std::move(name);                                              \
        return c;                                                              \
    }

QUILLORA_DECLARE_ROW(Tag, TagsCompanion, "tags", QUILLORA_TAGS_COLUMNS, QUILLORA_TAGS_INSERT, QStringLiteral("id"))

using TagsTable = Table<Tag, TagsCompanion>;

}  // namespace quillora
