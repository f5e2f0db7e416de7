/*
 * Creates, unlocks, stores and forgets the sync master key on this device, and keeps the device's
 * entry in the backend registry. Set-up and unlock both look for the wrapped key row in the
 * backend first and end in the same claim-then-save step. ensureDeviceClaimed repeats the claim
 * only while a key is stored here and the slot is not known to be released. The settings hold the
 * shared state: the key as Base64 text, and a claimed mark that tells a released slot from one
 * never claimed. Set-up and unlock pass their failures to the caller, while the other public calls
 * log theirs.
 */
#include "core/services/sync/sync_master_key_service.h"

#include <QJsonArray>
#include <stdexcept>

#include "core/services/settings/settings_service.h"
#include "core/services/sync/backend_client.h"
#include "core/services/sync/backend_exception.h"
#include "core/services/sync/sync_crypto.h"
#include "core/services/sync/sync_master_key_error.h"
#include "core/utils/logger.h"

namespace quillora {

namespace {

QString textOf(const std::exception& e) { return QString::fromUtf8(e.what()); }

SyncMasterKeyException keyExists() {
    return SyncMasterKeyException(SyncMasterKeyError::remoteKeyExists,
                                  QStringLiteral("Sync is already set up for this account; unlock with the passphrase"));
}

}  // namespace

SyncMasterKeyService::SyncMasterKeyService(SettingsService& settings, BackendClient& backend)
    : settings_(settings), backend_(backend) {}

// Throws std::logic_error without a session, so methods that must not throw call it inside their
// try block.
BackendSession SyncMasterKeyService::_requireSignedIn() const {
    auto session = backend_.currentSession();
    if (!session) throw std::logic_error("SyncMasterKeyService: not signed in");
    return *session;
}

// nullopt means the backend answered without a row. A row lacking its text columns throws instead,
// so that setupNewKey does not take a damaged row for an absent one and make a second key.
QCoro::Task<std::optional<WrappedMasterKey>> SyncMasterKeyService::_fetchRemote() {
    _requireSignedIn();
    auto reading = backend_.selectMaybeSingle(QStringLiteral("encrypted_master_keys"), QStringLiteral("wrapped_key, salt, algo"));
    const std::optional<QJsonObject> row = co_await reading;
    if (!row) co_return std::nullopt;
    const QJsonValue wrapped = row->value(QStringLiteral("wrapped_key"));
    const QJsonValue salt = row->value(QStringLiteral("salt"));
    if (!wrapped.isString() || !salt.isString())
        throw std::runtime_error("SyncMasterKeyService: the stored master key row is incomplete");
    const QJsonValue algo = row->value(QStringLiteral("algo"));
    // A row without an algo is read as the current scheme; any other name is passed on as it
    // stands, for unwrapMasterKey to accept or refuse.
    co_return WrappedMasterKey::fromBase64(wrapped.toString(), salt.toString(),
                                           algo.isString() ? algo.toString() : WrappedMasterKey::currentAlgo);
}

QCoro::Task<std::optional<QByteArray>> SyncMasterKeyService::loadFromKeychain() {
    try {
        auto reading = settings_.getSyncMasterKey();
        const std::optional<QString> stored = co_await reading;
        // An empty text is what forgetLocalKey leaves behind, so it counts as no key.
        if (!stored || stored->isEmpty()) co_return std::nullopt;
        // Decoding is strict because Qt by default skips invalid characters, and a damaged text
        // would then yield some other key.
        const auto decoded = QByteArray::fromBase64Encoding(stored->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) throw std::runtime_error("the stored master key is not Base64");
        co_return *decoded;
    } catch (const std::exception& e) {
        Logger::print(QStringLiteral("[SYNC_KEY] loadFromKeychain failed: ") + textOf(e));
    }
    co_return std::nullopt;
}

// False also covers being signed out and a failed request, so it does not prove that no key
// exists; setupNewKey fetches again for itself.
QCoro::Task<bool> SyncMasterKeyService::hasRemoteKey() {
    try {
        auto fetching = _fetchRemote();
        const auto remote = co_await fetching;
        co_return remote.has_value();
    } catch (const std::exception& e) {
        Logger::print(QStringLiteral("[SYNC_KEY] hasRemoteKey failed: ") + textOf(e));
    }
    co_return false;
}

// Nothing is stored locally until the backend has accepted the row, so a failed insert leaves no
// new key on this device.
QCoro::Task<QByteArray> SyncMasterKeyService::setupNewKey(QString passphrase) {
    const BackendSession session = _requireSignedIn();
    auto fetching = _fetchRemote();
    const auto existing = co_await fetching;
    if (existing) throw keyExists();
    const QByteArray key = SyncCrypto::generateMasterKey();
    auto wrapping = SyncCrypto::wrapMasterKey(key, passphrase);
    const WrappedMasterKey wrapped = co_await wrapping;
    const QJsonObject row{{"user_id", session.userId},
                          {"wrapped_key", wrapped.wrappedB64()},
                          {"salt", wrapped.saltB64()},
                          {"algo", wrapped.algo}};
    // Two first set-ups can race: the one whose key row comes second must not keep a key
    // that no other device can unlock, so it is sent to unlock the winner's instead.
    bool lostRace = false;
    try {
        auto inserting = backend_.insert(QStringLiteral("encrypted_master_keys"), row);
        co_await inserting;
    } catch (const BackendException& e) {
        // 409 is the HTTP conflict answer, taken here as a key row that already exists; any other
        // backend failure goes to the caller unchanged.
        if (e.status() != 409) throw;
        lostRace = true;
    }
    if (lostRace) throw keyExists();
    auto finishing = _claimAndSave(key);
    co_await finishing;
    co_return key;
}

QCoro::Task<QByteArray> SyncMasterKeyService::unlockWithPassphrase(QString passphrase) {
    _requireSignedIn();
    auto fetching = _fetchRemote();
    const std::optional<WrappedMasterKey> remote = co_await fetching;
    if (!remote) throw SyncMasterKeyException(SyncMasterKeyError::noRemoteKey, QStringLiteral("No remote key found"));
    QByteArray key;
    std::optional<QString> failure;
    try {
        auto unwrapping = SyncCrypto::unwrapMasterKey(passphrase, *remote);
        key = co_await unwrapping;
    } catch (const std::exception& e) {
        // Every std::exception from the unwrapping ends as wrongPassphrase, an unsupported scheme
        // included; the original text is kept in the message to tell them apart.
        failure = textOf(e);
    }
    if (failure)
        throw SyncMasterKeyException(SyncMasterKeyError::wrongPassphrase,
                                     QStringLiteral("Wrong passphrase or corrupt wrapped key: ") + *failure);
    auto finishing = _claimAndSave(key);
    co_await finishing;
    co_return key;
}

// _claimDeviceSlot catches its own failures, so the key is saved even when the registry could not
// be reached. The mark is then not set, and ensureDeviceClaimed tries the claim again later.
QCoro::Task<void> SyncMasterKeyService::_claimAndSave(QByteArray key) {
    auto claiming = _claimDeviceSlot();
    co_await claiming;
    auto saving = _saveToKeychain(key);
    co_await saving;
}

QCoro::Task<void> SyncMasterKeyService::_saveToKeychain(QByteArray key) {
    // 32 key bytes become 44 characters, the form loadFromKeychain decodes.
    const QString text = QString::fromLatin1(key.toBase64());
    auto storing = settings_.setSyncMasterKey(text);
    co_await storing;
}

QCoro::Task<void> SyncMasterKeyService::forgetLocalKey() {
    try {
        // The key is cleared before the mark. If clearing it throws, the mark stays as it was, so
        // a claimed device is still compared with the registry by the next confirmDeviceSlot.
        auto storing = settings_.setSyncMasterKey(QString());
        co_await storing;
        auto unmarking = settings_.setSyncDeviceClaimed(false);
        co_await unmarking;
    } catch (const std::exception& e) {
        Logger::print(QStringLiteral("[SYNC_KEY] forgetLocalKey failed: ") + textOf(e));
    }
}

QCoro::Task<void> SyncMasterKeyService::_claimDeviceSlot() {
    try {
        auto reading = settings_.getDesktopDeviceId();
        const QString deviceId = co_await reading;
        const QJsonObject params{{"p_device_id", deviceId}, {"p_label", deviceLabel}, {"p_platform", _platformTag()}};
        auto calling = backend_.rpc(QStringLiteral("claim_sync_device"), params);
        co_await calling;
        // Set only after the call came back without throwing: from here on, an id missing from the
        // registry means the slot was released.
        auto marking = settings_.setSyncDeviceClaimed(true);
        co_await marking;
    } catch (const std::exception& e) {
        Logger::print(QStringLiteral("[SYNC_KEY] _claimDeviceSlot soft-fail: ") + textOf(e));
    }
}

QCoro::Task<void> SyncMasterKeyService::ensureDeviceClaimed() {
    try {
        if (!backend_.currentSession()) co_return;
        auto loading = loadFromKeychain();
        const auto key = co_await loading;
        if (!key) co_return;
        // A slot released elsewhere is not taken back here: only an unlock claims it again.
        auto confirming = confirmDeviceSlot();
        const bool slotHeld = co_await confirming;
        if (!slotHeld) co_return;
        // Reached when the slot is held, was never claimed or could not be checked, so
        // claim_sync_device has to accept a repeated claim from the same device.
        auto claiming = _claimDeviceSlot();
        co_await claiming;
    } catch (const std::exception& e) {
        Logger::print(QStringLiteral("[SYNC_KEY] ensureDeviceClaimed soft-fail: ") + textOf(e));
    }
}

// Doubt counts as held, since a false answer costs the device its key: signed out, not yet claimed
// and a failed request all give true. Only a listing that arrived without this device's id gives
// false, and an empty listing is such a case.
QCoro::Task<bool> SyncMasterKeyService::confirmDeviceSlot() {
    try {
        if (!backend_.currentSession()) co_return true;
        // A device that never got its claim through has nothing to lose yet; start-up retries the claim.
        auto marked = settings_.getSyncDeviceClaimed();
        const bool claimed = co_await marked;
        if (!claimed) co_return true;
        auto reading = settings_.getDesktopDeviceId();
        const QString deviceId = co_await reading;
        BackendSelect query{QStringLiteral("sync_devices"), QStringLiteral("device_id"), std::nullopt, std::nullopt, true};
        auto listing = backend_.select(query);
        const QJsonArray rows = co_await listing;
        for (const QJsonValue& row : rows)
            if (row.toObject().value(QStringLiteral("device_id")).toString() == deviceId) co_return true;
    } catch (const std::exception& e) {
        Logger::print(QStringLiteral("[SYNC_KEY] confirmDeviceSlot could not tell: ") + textOf(e));
        co_return true;
    }
    Logger::print(QStringLiteral("[SYNC_KEY] This device was deactivated; sync stays locked until it is unlocked again"));
    // forgetLocalKey logs its own errors, so the answer is false even when the key could not be
    // cleared.
    auto forgetting = forgetLocalKey();
    co_await forgetting;
    co_return false;
}

QCoro::Task<QList<SyncDeviceSlot>> SyncMasterKeyService::listDeviceSlots() {
    QList<SyncDeviceSlot> found;
    try {
        _requireSignedIn();
        BackendSelect query{QStringLiteral("sync_devices"), QStringLiteral("device_id, label, platform, first_seen, last_seen"),
                            std::nullopt, QStringLiteral("last_seen"), false};
        auto reading = backend_.select(query);
        const QJsonArray rows = co_await reading;
        for (const QJsonValue& row : rows)
            if (row.isObject()) found.append(SyncDeviceSlot::fromRow(row.toObject()));
    } catch (const std::exception& e) {
        Logger::print(QStringLiteral("[SYNC_KEY] listDeviceSlots failed: ") + textOf(e));
        // One bad row makes fromRow throw, and the rows read before it are dropped too: with three
        // rows and a bad third, the result is empty rather than cut short. Entries that are not
        // JSON objects are merely skipped.
        found.clear();
    }
    co_return found;
}

// Releasing this device's own id leaves its local key and mark untouched; the next
// confirmDeviceSlot that can read the registry finds the slot gone and forgets both.
QCoro::Task<bool> SyncMasterKeyService::releaseDeviceSlot(QString deviceId) {
    try {
        _requireSignedIn();
        auto calling = backend_.rpc(QStringLiteral("release_sync_device"), QJsonObject{{"p_device_id", deviceId}});
        const QJsonValue answer = co_await calling;
        // Only a JSON true counts as released; null, a number or the text "true" gives false, the
        // same answer as a failed call.
        co_return answer.isBool() && answer.toBool();
    } catch (const std::exception& e) {
        Logger::print(QStringLiteral("[SYNC_KEY] releaseDeviceSlot failed: ") + textOf(e));
    }
    co_return false;
}

}  // namespace quillora
