/*
 * Purges trashed notes together with their audio, either by age in the periodic pass or all at
 * once on request. Each path lists the trashed notes first, because the audio paths come from
 * those rows, then deletes the audio and last the notes.
 */
#include "core/services/cleanup/trash_cleanup_service.h"

#include "core/services/cleanup/cleanup_store.h"

namespace quillora {

TrashCleanupService::TrashCleanupService(CleanupStore& store, TimerScheduler& timers, Clock clock,
                                         HoursSource retentionHours, RecordingsGuard recordings)
    : PeriodicCleanup(timers, std::move(clock), std::move(retentionHours), QStringLiteral("TRASH")),
      store_(store),
      recordings_(std::move(recordings)) {}

void TrashCleanupService::deleteAudio(const QString& path) const {
    // A missing or locked file never keeps the note.
    switch (recordings_.remove(path)) {
    case RecordingsGuard::Removal::outside:
        log().debug(QStringLiteral("Audio outside the recordings folders left alone: ") + path);
        break;
    case RecordingsGuard::Removal::failed:
        log().debug(QStringLiteral("Could not delete audio: ") + path);
        break;
    default:
        break;
    }
}

QCoro::Task<void> TrashCleanupService::pass(QDateTime cutoff) {
    const auto trashed = co_await store_.getTrashedNotes();
    int purged = 0;
    for (const auto& note : trashed) {
        // A note trashed exactly at the cutoff stays for a later pass, and so does one without a
        // trash time.
        if (!note.trashedAt || *note.trashedAt >= cutoff) continue;
        // Audio goes before the row: if the work stops in between, the note is still in the Trash
        // and a later pass takes it up again.
        deleteAudio(note.audioPath);
        co_await store_.permanentlyDeleteNote(note.id);
        ++purged;
    }
    log().debug(QStringLiteral("Purged %1 trashed notes").arg(purged));
}

QCoro::Task<int> TrashCleanupService::emptyTrashKeeping(QSet<QString> kept) {
    // With nothing to keep, the store can clear the Trash in one call instead of note by note.
    if (kept.isEmpty()) co_return co_await emptyTrash();
    int deleted = 0;
    const QList<CleanupNote> trashed = co_await store_.getTrashedNotes();
    for (const auto& note : trashed) {
        if (kept.contains(note.id)) continue;
        deleteAudio(note.audioPath);
        co_await store_.permanentlyDeleteNote(note.id);
        ++deleted;
    }
    co_return deleted;
}

QCoro::Task<int> TrashCleanupService::emptyTrash() {
    const QList<CleanupNote> trashed = co_await store_.getTrashedNotes();
    for (const auto& note : trashed) deleteAudio(note.audioPath);
    // The count is the store's own, not the size of the list read above.
    co_return co_await store_.emptyTrash();
}

}  // namespace quillora
