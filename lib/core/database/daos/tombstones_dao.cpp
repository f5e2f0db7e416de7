/*
 * Writes deletion marks into sync_tombstones, where entity type and id together identify a row.
 * The single form wraps its id in a list, and the list form runs one prepared upsert for each id.
 */
#include "core/database/daos/tombstones_dao.h"

#include "core/database/database_schema.h"

namespace quillora {

void TombstonesDao::recordTombstone(const SqlConnection& db, const QString& entityType, const QString& entityId,
                                    const QDateTime& now) {
    recordTombstones(db, entityType, {entityId}, now);
}

void TombstonesDao::recordTombstones(const SqlConnection& db, const QString& entityType, const QStringList& entityIds,
                                     const QDateTime& now) {
    if (entityIds.isEmpty()) return;
    Statement st = db.prepare(QStringLiteral(
        "INSERT INTO sync_tombstones (entity_type, entity_id, deleted_at, synced_at) VALUES (?, ?, ?, NULL) "
        "ON CONFLICT (entity_type, entity_id) DO UPDATE SET deleted_at = excluded.deleted_at, synced_at = NULL"));
    const SqlValue time = toSql(now);
    for (const auto& id : entityIds) {
        st.bindAll({entityType, id, time});
        st.execute();
        // SQLite refuses new bindings on a statement that has been stepped, so the reset prepares
        // the next round.
        st.reset();
    }
}

}  // namespace quillora
