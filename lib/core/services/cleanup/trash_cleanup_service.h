#pragma once

#include "core/services/cleanup/periodic_cleanup.h"
#include "core/storage/recordings_guard.h"

#include <QSet>
#include <QString>

namespace quillora {

class CleanupStore;

// Deletes notes for good, with their audio files, once they lay in the Trash longer than
// the retention time (`trash_retention_hours`, 0: never), and empties the Trash on request.
// A note's audio file is deleted only when `recordings` holds it.
class TrashCleanupService : public PeriodicCleanup {
public:
    TrashCleanupService(CleanupStore& store, TimerScheduler& timers, Clock clock, HoursSource retentionHours,
                        RecordingsGuard recordings = RecordingsGuard());
    QCoro::Task<int> emptyTrash();
    // Empties the Trash but for `kept` (the notes a closed vault hides, which nobody saw
    // in the Trash and so did not choose to delete). Answers how many went.
    QCoro::Task<int> emptyTrashKeeping(QSet<QString> kept);

protected:
    QCoro::Task<void> pass(QDateTime cutoff) override;

private:
    void deleteAudio(const QString& path) const;
    CleanupStore& store_;
    RecordingsGuard recordings_;
};

}  // namespace quillora
