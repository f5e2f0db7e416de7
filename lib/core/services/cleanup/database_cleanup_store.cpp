/*
 * Answers the clean-ups' queries by awaiting the matching AppDatabase call. Note rows pass through
 * VoiceNote::fromDb and are then cut down to CleanupNote, so callers never handle a database row.
 */
#include "core/services/cleanup/database_cleanup_store.h"

#include "core/database/app_database.h"
#include "core/notes/models/voice_note.h"

namespace quillora {

namespace {
QList<CleanupNote> toCleanupNotes(const QList<Note>& rows) {
    QList<CleanupNote> notes;
    notes.reserve(rows.size());
    for (const Note& row : rows) {
        const VoiceNote note = VoiceNote::fromDb(row);
        // Filled by position, so the order must match CleanupNote's fields: the three flags are
        // all bool, and swapping two would still compile. A note without audio gets an empty path,
        // not an absent one.
        notes.append({note.id, note.audioPath.value_or(QString()), note.isPinned, note.keepAudioForever,
                      note.isArchived, note.trashedAt, note.createdAt});
    }
    return notes;
}
}  // namespace

QCoro::Task<QList<CleanupNote>> DatabaseCleanupStore::getTrashedNotes() {
    const QList<Note> rows = co_await database_.getTrashedNotes();
    co_return toCleanupNotes(rows);
}

QCoro::Task<void> DatabaseCleanupStore::permanentlyDeleteNote(QString noteId) {
    co_await database_.permanentlyDeleteNote(noteId);
}

QCoro::Task<int> DatabaseCleanupStore::emptyTrash() {
    const int removed = co_await database_.emptyTrash();
    co_return removed;
}

QCoro::Task<QList<CleanupNote>> DatabaseCleanupStore::getNotesByProject(QString projectId) {
    const QList<Note> rows = co_await database_.getNotesByProject(projectId);
    co_return toCleanupNotes(rows);
}

QCoro::Task<bool> DatabaseCleanupStore::projectExists(QString projectId) {
    const auto project = co_await database_.getProjectById(projectId);
    // Only presence counts; the project itself is dropped.
    co_return project.has_value();
}

QCoro::Task<void> DatabaseCleanupStore::moveNoteToTrash(QString noteId) { co_await database_.moveNoteToTrash(noteId); }

}  // namespace quillora
