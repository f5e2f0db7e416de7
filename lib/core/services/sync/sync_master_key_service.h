#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/sync/sync_device_claim.h"
#include "core/services/sync/backend_session.h"
#include "core/services/sync/sync_device_slot.h"
#include "core/services/sync/sync_key_source.h"
#include "core/services/sync/wrapped_master_key.h"

namespace quillora {

class BackendClient;
class SettingsService;

// The sync master key through its life: made under a passphrase on the first device and
// kept wrapped in the backend, unwrapped with the same passphrase on every further
// device, stored here sealed by the device-bound key, forgotten on lock. It also keeps
// this device's entry in the backend's registry of sync devices.
class SyncMasterKeyService : public SyncKeySource, public SyncDeviceClaim {
public:
    static inline const QString deviceLabel = QStringLiteral("Windows");

    SyncMasterKeyService(SettingsService& settings, BackendClient& backend);

    QCoro::Task<std::optional<QByteArray>> loadFromKeychain() override;
    QCoro::Task<bool> confirmDeviceSlot() override;
    QCoro::Task<bool> hasRemoteKey();
    // Throws when signed out, when storing fails, or SyncMasterKeyException(remoteKeyExists)
    // when a backend key exists or another device's set-up got there first.
    QCoro::Task<QByteArray> setupNewKey(QString passphrase);
    // Throws SyncMasterKeyException (noRemoteKey, wrongPassphrase) or the backend's failure.
    QCoro::Task<QByteArray> unlockWithPassphrase(QString passphrase);
    QCoro::Task<void> forgetLocalKey();
    QCoro::Task<void> ensureDeviceClaimed() override;
    QCoro::Task<QList<SyncDeviceSlot>> listDeviceSlots();
    QCoro::Task<bool> releaseDeviceSlot(QString deviceId);

private:
    BackendSession _requireSignedIn() const;
    QCoro::Task<std::optional<WrappedMasterKey>> _fetchRemote();
    QCoro::Task<void> _saveToKeychain(QByteArray key);
    QCoro::Task<void> _claimDeviceSlot();
    // The last two steps of set-up and unlock: the claim never fails them, the store may.
    QCoro::Task<void> _claimAndSave(QByteArray key);
    static QString _platformTag() { return deviceLabel.toLower(); }

    SettingsService& settings_;
    BackendClient& backend_;
};

}  // namespace quillora
