/*
 * Forgets the local key first, then has the engine, if there is one, start over with a full sync.
 */
#include "core/services/sync/sync_account_reset.h"

#include "core/services/sync/sync_master_key_service.h"
#include "core/services/sync/sync_service.h"

namespace quillora {

QCoro::Task<void> forgetSyncAccountState(SyncMasterKeyService& keys, SyncService* engine) {
    auto forgetting = keys.forgetLocalKey();
    co_await forgetting;
    if (!engine) co_return;
    auto clearing = engine->forceFullSync();
    co_await clearing;
}

}  // namespace quillora
