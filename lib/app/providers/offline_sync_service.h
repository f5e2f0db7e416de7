#pragma once

#include "core/services/sync/sync_device_claim.h"
#include "core/services/sync/sync_scheduler.h"

namespace quillora {

// Sync in a build without a configured backend: nobody can sign in, so there is no
// device to claim and nothing to synchronise; requests are counted and dropped.
class OfflineSyncService : public SyncScheduler, public SyncDeviceClaim {
public:
    void requestSync(std::chrono::milliseconds delay) override;
    QCoro::Task<void> ensureDeviceClaimed() override { co_return; }

    int requests() const { return requests_; }
    std::chrono::milliseconds lastDelay() const { return lastDelay_; }

private:
    int requests_ = 0;
    std::chrono::milliseconds lastDelay_{0};
};

}  // namespace quillora
