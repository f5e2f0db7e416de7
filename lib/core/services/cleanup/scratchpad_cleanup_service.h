#pragma once

#include "core/services/cleanup/periodic_cleanup.h"

namespace quillora {

class CleanupStore;

// Moves quick notes older than `scratchpad_auto_delete_hours` (0: never) from the
// Scratchpad into the Trash, unless they are pinned or kept.
class ScratchpadCleanupService : public PeriodicCleanup {
public:

    ScratchpadCleanupService(CleanupStore& store, TimerScheduler& timers, Clock clock, HoursSource hours);

protected:
    QCoro::Task<void> pass(QDateTime cutoff) override;

private:
    CleanupStore& store_;
};

}  // namespace quillora
