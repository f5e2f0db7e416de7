#pragma once

#include <QDateTime>
#include <QStringList>

#include "core/database/sql_connection.h"

namespace quillora {

// Records explicit deletions for the sync engine. A repeated deletion renews deleted_at
// and clears synced_at, so the deletion is pushed again.
class TombstonesDao {
public:
    static void recordTombstone(const SqlConnection& db, const QString& entityType, const QString& entityId,
                                const QDateTime& now);
    static void recordTombstones(const SqlConnection& db, const QString& entityType, const QStringList& entityIds,
                                 const QDateTime& now);
    // "<noteId>:<tagId>", the id of a note-tag link's tombstone.
    static QString noteTagId(const QString& noteId, const QString& tagId) { return noteId + QLatin1Char(':') + tagId; }
};

}  // namespace quillora
