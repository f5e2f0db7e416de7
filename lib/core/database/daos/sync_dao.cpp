/*
 * Finds local rows that still have to be sent by comparing two timestamps in the row itself, and
 * applies rows and deletions that arrive. A sending run reads the pending rows, then stamps each
 * one with a mark method; a row returns to the pending list once its updated_at passes that stamp.
 * For incoming data, the tombstone, updated_at and existence lookups let a caller decide before it
 * calls a write or delete method. Methods shared by several tables take a Records value, which
 * tableOf turns into the table name.
 */
#include "core/database/daos/sync_dao.h"

#include "core/database/database_schema.h"

namespace quillora {

namespace {

// Table names come only from this fixed list, never from outside input.
QString tableOf(SyncDao::Records table) {
    // The name is spliced into the SQL text because a table name cannot be bound as a parameter;
    // ids and times are still bound.
    switch (table) {
        case SyncDao::Records::projects: return QStringLiteral("projects");
        case SyncDao::Records::tags: return QStringLiteral("tags");
        case SyncDao::Records::notes: return QStringLiteral("notes");
        case SyncDao::Records::tasks: return QStringLiteral("tasks");
    }
    return {};
}

// The parentheses matter because pendingProjects appends an AND, which binds tighter than OR:
// without them an unsent system project would pass on its NULL synced_at alone. The comparison is
// strict, so a row stamped 10:00 with updated_at 10:00 is done, and an edit at 10:05 makes it
// pending again.
const QString pendingWhere = QStringLiteral(" WHERE (synced_at IS NULL OR synced_at < updated_at)");

}  // namespace

QList<Project> SyncDao::pendingProjects(const SqlConnection& db) {
    return db.select(DatabaseSchema::projects(),
                     QStringLiteral("SELECT * FROM projects") + pendingWhere + QStringLiteral(" AND is_system = 0 ORDER BY rowid"));
}

QList<Tag> SyncDao::pendingTags(const SqlConnection& db) {
    return db.select(DatabaseSchema::tags(), QStringLiteral("SELECT * FROM tags") + pendingWhere + QStringLiteral(" ORDER BY rowid"));
}

QList<Note> SyncDao::pendingNotes(const SqlConnection& db) {
    return db.select(DatabaseSchema::notes(), QStringLiteral("SELECT * FROM notes") + pendingWhere + QStringLiteral(" ORDER BY rowid"));
}

QList<Task> SyncDao::pendingTasks(const SqlConnection& db) {
    return db.select(DatabaseSchema::tasks(), QStringLiteral("SELECT * FROM tasks") + pendingWhere + QStringLiteral(" ORDER BY rowid"));
}

// Links are not compared with an edit time: once stamped, a link stays out of this list until its
// synced_at is NULL again.
QList<NoteTag> SyncDao::pendingNoteTags(const SqlConnection& db) {
    return db.select(DatabaseSchema::noteTags(),
                     QStringLiteral("SELECT * FROM note_tags WHERE synced_at IS NULL ORDER BY rowid"));
}

QSet<QString> SyncDao::systemProjectIds(const SqlConnection& db) {
    QSet<QString> ids;
    db.query(QStringLiteral("SELECT id FROM projects WHERE is_system = 1"), {},
             [&](const Statement& st) { ids.insert(fromSql<QString>(st.column(0))); });
    return ids;
}

// The stamp must not be later than an edit that was not sent. If a row is read with updated_at
// 10:00, edited at 10:02 and then stamped 10:03, the edit no longer counts as pending; stamped
// 10:00, it does.
void SyncDao::markSynced(const SqlConnection& db, Records table, const QString& id, const QDateTime& syncedAt) {
    db.executeReused(QStringLiteral("UPDATE %1 SET synced_at = ? WHERE id = ?").arg(tableOf(table)), {toSql(syncedAt), id});
}

void SyncDao::markPending(const SqlConnection& db, Records table, const QString& id) {
    db.execute(QStringLiteral("UPDATE %1 SET synced_at = NULL WHERE id = ?").arg(tableOf(table)), {id});
}

void SyncDao::markNoteTagSynced(const SqlConnection& db, const QString& noteId, const QString& tagId,
                                const QDateTime& syncedAt) {
    db.executeReused(QStringLiteral("UPDATE note_tags SET synced_at = ? WHERE note_id = ? AND tag_id = ?"),
               {toSql(syncedAt), noteId, tagId});
}

// The rowid settles the order of deletions that carry the same time, so repeated reads list them
// alike.
QList<SyncTombstone> SyncDao::pendingTombstones(const SqlConnection& db, const QString& kind) {
    return db.select(DatabaseSchema::syncTombstones(),
                     QStringLiteral("SELECT * FROM sync_tombstones WHERE entity_type = ? AND synced_at IS NULL "
                                    "ORDER BY deleted_at, rowid"),
                     {kind});
}

void SyncDao::markTombstoneSynced(const SqlConnection& db, const QString& kind, const QString& id,
                                  const QDateTime& syncedAt) {
    db.execute(QStringLiteral("UPDATE sync_tombstones SET synced_at = ? WHERE entity_type = ? AND entity_id = ?"),
               {toSql(syncedAt), kind, id});
}

// Looks at sent and unsent tombstones alike, unlike pendingTombstones, so a deletion is still
// known here after it has been sent.
bool SyncDao::hasTombstone(const SqlConnection& db, const QString& kind, const QString& id) {
    return db.scalarReused(QStringLiteral("SELECT 1 FROM sync_tombstones WHERE entity_type = ? AND entity_id = ?"), {kind, id})
        .has_value();
}

void SyncDao::deleteTombstone(const SqlConnection& db, const QString& kind, const QString& id) {
    db.executeReused(QStringLiteral("DELETE FROM sync_tombstones WHERE entity_type = ? AND entity_id = ?"), {kind, id});
}

std::optional<QString> SyncDao::readMeta(const SqlConnection& db, const QString& key) {
    const auto value = db.scalar(QStringLiteral("SELECT value FROM sync_meta WHERE key = ?"), {key});
    // A missing row and a row holding NULL give the same empty answer.
    if (!value || isNull(*value)) return std::nullopt;
    return fromSql<QString>(*value);
}

void SyncDao::writeMeta(const SqlConnection& db, const QString& key, const QString& value, const QDateTime& now) {
    // A conflict on the key updates the existing row in place, so value and updated_at change
    // together and the key keeps a single row.
    db.execute(QStringLiteral("INSERT INTO sync_meta (key, value, updated_at) VALUES (?, ?, ?) "
                              "ON CONFLICT (key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at"),
               {key, value, toSql(now)});
}

void SyncDao::deleteMeta(const SqlConnection& db, const QStringList& keys) {
    for (const QString& key : keys) db.execute(QStringLiteral("DELETE FROM sync_meta WHERE key = ?"), {key});
}

std::optional<QDateTime> SyncDao::updatedAtOf(const SqlConnection& db, Records table, const QString& id) {
    const auto value = db.scalarReused(QStringLiteral("SELECT updated_at FROM %1 WHERE id = ?").arg(tableOf(table)), {id});
    // A row whose updated_at is NULL also gives none, so exists is the method that tells whether
    // the row is there.
    if (!value || isNull(*value)) return std::nullopt;
    return fromSql<QDateTime>(*value);
}

bool SyncDao::exists(const SqlConnection& db, Records table, const QString& id) {
    return db.scalarReused(QStringLiteral("SELECT 1 FROM %1 WHERE id = ?").arg(tableOf(table)), {id}).has_value();
}

bool SyncDao::noteTagExists(const SqlConnection& db, const QString& noteId, const QString& tagId) {
    return db.scalarReused(QStringLiteral("SELECT 1 FROM note_tags WHERE note_id = ? AND tag_id = ?"), {noteId, tagId})
        .has_value();
}

// The upsert makes applying the same incoming row twice harmless. No write method here stamps
// synced_at itself; the caller puts it in the companion or calls a mark method afterwards.
void SyncDao::writeProject(const SqlConnection& db, const ProjectsCompanion& row) {
    db.insert(DatabaseSchema::projects(), row, InsertMode::upsert);
}
void SyncDao::writeTag(const SqlConnection& db, const TagsCompanion& row) {
    db.insert(DatabaseSchema::tags(), row, InsertMode::upsert);
}
void SyncDao::writeNote(const SqlConnection& db, const NotesCompanion& row) {
    db.insert(DatabaseSchema::notes(), row, InsertMode::upsert);
}
void SyncDao::writeTask(const SqlConnection& db, const TasksCompanion& row) {
    db.insert(DatabaseSchema::tasks(), row, InsertMode::upsert);
}
void SyncDao::writeNoteTag(const SqlConnection& db, const NoteTagsCompanion& row) {
    db.insert(DatabaseSchema::noteTags(), row, InsertMode::upsert);
}

bool SyncDao::deleteProjectUnlessSystem(const SqlConnection& db, const QString& id) {
    // The system check is part of the DELETE, so no separate read is needed; false means either
    // that the row is missing or that it is a system project.
    return db.execute(QStringLiteral("DELETE FROM projects WHERE id = ? AND is_system = 0"), {id}) > 0;
}

bool SyncDao::deleteTag(const SqlConnection& db, const QString& id) {
    return db.execute(QStringLiteral("DELETE FROM tags WHERE id = ?"), {id}) > 0;
}

bool SyncDao::deleteNote(const SqlConnection& db, const QString& id) {
    int deleted = 0;
    // The three deletions succeed or fail together, so a note never loses its links and tasks
    // while staying behind itself. Links and tasks go first, before the row they refer to. Only
    // the count from notes decides the answer: leftover links of a missing note are removed, yet
    // the result is false.
    db.transaction([&] {
        db.execute(QStringLiteral("DELETE FROM note_tags WHERE note_id = ?"), {id});
        db.execute(QStringLiteral("DELETE FROM tasks WHERE note_id = ?"), {id});
        deleted = db.execute(QStringLiteral("DELETE FROM notes WHERE id = ?"), {id});
    });
    return deleted > 0;
}

bool SyncDao::deleteTask(const SqlConnection& db, const QString& id) {
    return db.execute(QStringLiteral("DELETE FROM tasks WHERE id = ?"), {id}) > 0;
}

bool SyncDao::deleteNoteTag(const SqlConnection& db, const QString& noteId, const QString& tagId) {
    return db.execute(QStringLiteral("DELETE FROM note_tags WHERE note_id = ? AND tag_id = ?"), {noteId, tagId}) > 0;
}

void SyncDao::clearSyncMarks(const SqlConnection& db) {
    // The names are written out because note_tags has no Records value. Tombstones are not in the
    // list, so those already sent stay marked as sent.
    for (const char* table : {"notes", "projects", "tags", "note_tags", "tasks"})
        db.execute(QStringLiteral("UPDATE %1 SET synced_at = NULL").arg(QLatin1String(table)));
}

}  // namespace quillora
