/*
 * Declares sync_meta, a table of text keys with a nullable text value and an update time, as the
 * row SyncMetaData and the partial row SyncMetaCompanion behind SyncMetaTable.
 */
#pragma once

#include "core/database/table.h"
#include "core/database/table_macros.h"

namespace quillora {

#define QUILLORA_SYNC_META_COLUMNS(X)                                   \
    X(key, "key", Text, NotNull, "")                                    \
    X(value, "value", Text, Nullable, "")                               \
    X(updatedAt, "updated_at", DateTime, NotNull, QUILLORA_SQL_NOW)

// Only the key is demanded, since value may be null. A caller that has a value assigns it to the
// returned companion before writing it.
#define QUILLORA_SYNC_META_INSERT                                              \
    static SyncMetaCompanion insert(QString key) {                            \
        SyncMetaCompanion c;                                                   \
        c.key = std::move(key);                                                \
        return c;                                                              \
    }

QUILLORA_DECLARE_ROW(SyncMetaData, SyncMetaCompanion, "sync_meta", QUILLORA_SYNC_META_COLUMNS,
                     QUILLORA_SYNC_META_INSERT, QStringLiteral("key"))

using SyncMetaTable = Table<SyncMetaData, SyncMetaCompanion>;

}  // namespace quillora
