#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "core/database/sql_connection.h"
#include "core/database/tables/note_tags_table.h"
#include "core/database/tables/notes_table.h"
#include "core/database/tables/projects_table.h"
#include "core/database/tables/sync_tombstones_table.h"
#include "core/database/tables/tags_table.h"
#include "core/database/tables/tasks_table.h"

namespace quillora {

// The local side of sync: rows waiting to be sent, their sent marks, tombstones, the
// engine's key/value rows in sync_meta, and the writes and deletions a pull applies.
// Nothing here writes a tombstone: a deletion that came from the backend must not travel back.
class SyncDao {
public:
    // The local tables that carry an id, an updated_at and a synced_at.
    enum class Records { projects, tags, notes, tasks };

    // Rows whose synced_at is empty or earlier than updated_at (system projects never).
    static QList<Project> pendingProjects(const SqlConnection& db);
    static QList<Tag> pendingTags(const SqlConnection& db);
    static QList<Note> pendingNotes(const SqlConnection& db);
    static QList<Task> pendingTasks(const SqlConnection& db);
    // Links whose synced_at is empty.
    static QList<NoteTag> pendingNoteTags(const SqlConnection& db);
    static QSet<QString> systemProjectIds(const SqlConnection& db);

    static void markSynced(const SqlConnection& db, Records table, const QString& id, const QDateTime& syncedAt);
    // The row is sent again at the next run.
    static void markPending(const SqlConnection& db, Records table, const QString& id);
    static void markNoteTagSynced(const SqlConnection& db, const QString& noteId, const QString& tagId,
                                  const QDateTime& syncedAt);

    // Unsent tombstones of one kind, oldest deletion first.
    static QList<SyncTombstone> pendingTombstones(const SqlConnection& db, const QString& kind);
    static void markTombstoneSynced(const SqlConnection& db, const QString& kind, const QString& id,
                                    const QDateTime& syncedAt);
    static bool hasTombstone(const SqlConnection& db, const QString& kind, const QString& id);
    static void deleteTombstone(const SqlConnection& db, const QString& kind, const QString& id);

    static std::optional<QString> readMeta(const SqlConnection& db, const QString& key);
    static void writeMeta(const SqlConnection& db, const QString& key, const QString& value, const QDateTime& now);
    static void deleteMeta(const SqlConnection& db, const QStringList& keys);

    // The local row's updated_at, or none when there is no such row.
    static std::optional<QDateTime> updatedAtOf(const SqlConnection& db, Records table, const QString& id);
    static bool exists(const SqlConnection& db, Records table, const QString& id);
    static bool noteTagExists(const SqlConnection& db, const QString& noteId, const QString& tagId);

    // Insert or update of the present fields.
    static void writeProject(const SqlConnection& db, const ProjectsCompanion& row);
    static void writeTag(const SqlConnection& db, const TagsCompanion& row);
    static void writeNote(const SqlConnection& db, const NotesCompanion& row);
    static void writeTask(const SqlConnection& db, const TasksCompanion& row);
    static void writeNoteTag(const SqlConnection& db, const NoteTagsCompanion& row);

    // Each answers whether a row went. A system project is never deleted; a note goes
    // with its links and tasks, as a deletion in the store takes them.
    static bool deleteProjectUnlessSystem(const SqlConnection& db, const QString& id);
    static bool deleteTag(const SqlConnection& db, const QString& id);
    static bool deleteNote(const SqlConnection& db, const QString& id);
    static bool deleteTask(const SqlConnection& db, const QString& id);
    static bool deleteNoteTag(const SqlConnection& db, const QString& noteId, const QString& tagId);

    // Every row is sent again at the next run; the pull cursors are the caller's.
    static void clearSyncMarks(const SqlConnection& db);
};

}  // namespace quillora
