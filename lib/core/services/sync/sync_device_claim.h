#pragma once

#include <qcoro/qcorotask.h>

namespace quillora {

// What start-up needs of the sync master key: claim this device's slot in the registry
// when a user is signed in and a key is stored here. Logs its own failures, never throws.
class SyncDeviceClaim {
public:
    virtual ~SyncDeviceClaim() = default;
    virtual QCoro::Task<void> ensureDeviceClaimed() = 0;
};

}  // namespace quillora
