#pragma once

#include "core/services/cleanup/periodic_cleanup.h"

namespace quillora {

class CleanupStore;

// Deletes notes for good, with their audio files, once they lay in the Trash longer than
// the retention time (`trash_retention_hours`, 0: never), and empties the Trash on request.
class TrashCleanupService : public PeriodicCleanup {
public:
    TrashCleanupService(CleanupStore& store, TimerScheduler& timers, Clock clock, HoursSource retentionHours);
    QCoro::Task<int> emptyTrash();

protected:
    QCoro::Task<void> pass(QDateTime cutoff) override;

private:
    void deleteAudio(const QString& path) const;
    CleanupStore& store_;
};

}  // namespace quillora
