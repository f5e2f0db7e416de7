/*
 * Each pass lists the Scratchpad's notes, checks that the Trash project exists, and moves old,
 * unprotected notes there one at a time.
 */
#include "core/services/cleanup/scratchpad_cleanup_service.h"

#include "core/database/system_project_ids.h"
#include "core/services/cleanup/cleanup_store.h"

namespace quillora {

ScratchpadCleanupService::ScratchpadCleanupService(CleanupStore& store, TimerScheduler& timers, Clock clock,
                                                   HoursSource hours)
    : PeriodicCleanup(timers, std::move(clock), std::move(hours), QStringLiteral("SCRATCHPAD")), store_(store) {}

QCoro::Task<void> ScratchpadCleanupService::pass(QDateTime cutoff) {
    const auto notes = co_await store_.getNotesByProject(SystemProjectIds::scratchpad);
    const bool hasTrash = co_await store_.projectExists(SystemProjectIds::trash);
    if (!hasTrash) {
        log().debug(QStringLiteral("No Trash project; quick notes stay"));
        co_return;
    }
    for (const auto& note : notes) {
        if (note.isPinned || note.keepAudioForever || note.isArchived || note.trashedAt) continue;
        // A note created exactly at the cutoff is moved. With 24 hours and a pass at 10:00, one
        // from 10:00 yesterday goes and one from 10:01 stays.
        if (note.createdAt > cutoff) continue;
        co_await store_.moveNoteToTrash(note.id);
    }
}

}  // namespace quillora
