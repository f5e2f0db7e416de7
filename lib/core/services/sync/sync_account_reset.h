#pragma once

#include <qcoro/qcorotask.h>

namespace quillora {

class SyncMasterKeyService;
class SyncService;

// What one account leaves on a device when another takes its place (or it signs out):
// its master key, its pull positions and the synced marks go, so nothing of it serves
// the next account. The notes themselves stay.
QCoro::Task<void> forgetSyncAccountState(SyncMasterKeyService& keys, SyncService* engine);

}  // namespace quillora
