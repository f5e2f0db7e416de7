#pragma once

#include "core/services/cleanup/periodic_cleanup.h"

namespace quillora {

class CleanupStore;

// Moves quick notes older than `scratchpad_auto_delete_hours` (0: never) from the
// Scratchpad into the Trash, unless they are pinned or kept.
class ScratchpadCleanupService : public PeriodicCleanup {
public:
    static inline const QString scratchpadProjectId = QStringLiteral("system-scratchpad-project");
    static inline const QString trashProjectId = QStringLiteral("system-trash-project");

    ScratchpadCleanupService(CleanupStore& store, TimerScheduler& timers, Clock clock, HoursSource hours);

protected:
    QCoro::Task<void> pass(QDateTime cutoff) override;

private:
    CleanupStore& store_;
};

}  // namespace quillora
