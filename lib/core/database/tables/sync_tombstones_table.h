/*
 * Declares sync_tombstones, whose rows name a deleted entity by type and id, with the time of
 * deletion and a nullable time of syncing. One column list feeds both the row and the partial row
 * that SyncTombstonesTable is built on.
 */
#pragma once

#include "core/database/table.h"
#include "core/database/table_macros.h"

namespace quillora {

#define QUILLORA_SYNC_TOMBSTONES_COLUMNS(X)                             \
    X(entityType, "entity_type", Text, NotNull, "")                     \
    X(entityId, "entity_id", Text, NotNull, "")                         \
    X(deletedAt, "deleted_at", DateTime, NotNull, QUILLORA_SQL_NOW)     \
    X(syncedAt, "synced_at", DateTime, Nullable, "")

#define QUILLORA_SYNC_TOMBSTONES_INSERT                                              \
    static SyncTombstonesCompanion insert(QString entityType, QString entityId) {   \
        SyncTombstonesCompanion c;                                                   \
        c.entityType = std::move(entityType);                                        \
        c.entityId = std::move(entityId);                                            \
        return c;                                                                    \
    }

// The table has no id column of its own, so two column names are passed, entity type and entity id
// together. They are the SQL spellings, not the C++ field names.
QUILLORA_DECLARE_ROW(SyncTombstone, SyncTombstonesCompanion, "sync_tombstones", QUILLORA_SYNC_TOMBSTONES_COLUMNS,
                     QUILLORA_SYNC_TOMBSTONES_INSERT, QStringLiteral("entity_type"), QStringLiteral("entity_id"))

using SyncTombstonesTable = Table<SyncTombstone, SyncTombstonesCompanion>;

}  // namespace quillora
