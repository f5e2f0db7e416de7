#pragma once

#include <QByteArray>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quillora {

// Where a sync run finds the master key stored on this device; none means locked.
class SyncKeySource {
public:
    virtual ~SyncKeySource() = default;
    // Never throws: a key that cannot be read is none.
    virtual QCoro::Task<std::optional<QByteArray>> loadFromKeychain() = 0;
    // False when this device's registration was released elsewhere: the key is then
    // forgotten and sync stays locked until an unlock. True when it holds or cannot be told.
    virtual QCoro::Task<bool> confirmDeviceSlot() { co_return true; }
};

}  // namespace quillora
