/*
 * Records how many syncs were requested and the latest delay; schedules nothing.
 */
#include "app/providers/offline_sync_service.h"

namespace quillora {

void OfflineSyncService::requestSync(std::chrono::milliseconds delay) {
    ++requests_;
    lastDelay_ = delay;
}

}  // namespace quillora
