/*
 * Derives a key from the device secret and uses it to seal and open text values through
 * SealedValue. The shared instance is a future kept in one slot: getInstance() stores it and
 * starts createInto(), which loads the secret and fulfils the promise, while callers arriving
 * meanwhile await the same future. A new loader empties the slot and raises the generation, which
 * separates an old loading from a newer one.
 */
#include "core/services/security/device_crypto_service.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFuture>
#include <QPromise>
#include <qcoro/qcorofuture.h>

#include "core/services/security/crypto_error.h"
#include "core/services/security/device_secret_store.h"
#include "core/services/security/keychain_secure_storage.h"
#include "core/services/security/sealed_value.h"
#include "core/services/settings/file_preferences_store.h"

namespace quillora {

namespace {

// Part of the key derivation of every sealed value already on disk: it must not change.
const QString deviceKeySalt = QStringLiteral("Pyrite-Oxbow-Lanthe-Quiver19");

QCoro::Task<QString> loadDefaultSecret() {
    DeviceSecretStore store(std::make_shared<KeychainSecureStorage>(), std::make_shared<FilePreferencesStore>(),
                            DeviceSecretStore::defaultFallbackFilePath());
    // Awaited here, not returned as a bare task, so that `store` lives until the loading is done.
    co_return co_await store.loadOrCreate();
}

struct SharedSlot {
    DeviceCryptoService::SecretLoader loader = loadDefaultSecret;
    std::optional<QFuture<std::shared_ptr<DeviceCryptoService>>> pending;
    // Which loading `pending` belongs to, so that a stale failure clears nothing newer.
    quint64 generation = 0;
};

SharedSlot& slot() {
    static SharedSlot s;
    return s;
}

// Takes everything by value, because it may still be running after getInstance() has let go of its
// own copies. finish() is reached on success and failure alike.
QCoro::Task<void> createInto(DeviceCryptoService::SecretLoader loader,
                             std::shared_ptr<QPromise<std::shared_ptr<DeviceCryptoService>>> promise,
                             quint64 generation) {
    try {
        const QString secret = co_await loader();
        promise->addResult(DeviceCryptoService::fromSecret(secret));
    } catch (...) {
        promise->setException(std::current_exception());
        // The callers waiting now get the failure; the next call tries again.
        if (slot().generation == generation) slot().pending.reset();
    }
    promise->finish();
}

void logDecryptionFailure(const QString& reason) {
    qInfo().noquote() << QStringLiteral("[CRYPTO] Decryption failed: ") + reason;
}

}  // namespace

QCoro::Task<std::shared_ptr<DeviceCryptoService>> DeviceCryptoService::getInstance() {
    SharedSlot& s = slot();
    QFuture<std::shared_ptr<DeviceCryptoService>> future;
    if (s.pending) {
        future = *s.pending;
    } else {
        auto promise = std::make_shared<QPromise<std::shared_ptr<DeviceCryptoService>>>();
        promise->start();
        future = promise->future();
        // Must be stored before createInto() runs: a loader that fails without waiting clears the
        // slot, and storing afterwards would keep the failed future for later callers.
        s.pending = future;
        // Runs until its first wait; a failure before it has already cleared the slot.
        createInto(s.loader, promise, ++s.generation);
    }
    co_return co_await future;  // rethrows a failed creation
}

// An empty loader restores the default. Callers already waiting hold their own copy of the old
// future and still get its result.
void DeviceCryptoService::setSecretLoader(SecretLoader loader) {
    slot().loader = loader ? std::move(loader) : SecretLoader(loadDefaultSecret);
    slot().pending.reset();
    ++slot().generation;
}

std::shared_ptr<DeviceCryptoService> DeviceCryptoService::fromSecret(const QString& secretText) {
    return std::shared_ptr<DeviceCryptoService>(new DeviceCryptoService(deriveKey(secretText)));
}

// SHA-256 gives 32 bytes, the key size AES-256 needs. For the secret "abc" the hashed bytes are
// the UTF-8 of "abc:" followed by the salt; another separator, order or encoding would give
// another key and leave stored values unreadable.
QByteArray DeviceCryptoService::deriveKey(const QString& secretText) {
    return QCryptographicHash::hash((secretText + QLatin1Char(':') + deviceKeySalt).toUtf8(),
                                    QCryptographicHash::Sha256);
}

// Nothing is returned both for an empty text and for a failed sealing, so callers cannot tell the
// two apart. Only CryptoError is caught.
std::optional<QString> DeviceCryptoService::encryptValue(const QString& text) const {
    if (text.isEmpty() || key_.isEmpty()) return std::nullopt;
    try {
        return SealedValue::seal(key_, text);
    } catch (const CryptoError&) {
        return std::nullopt;
    }
}

std::optional<QString> DeviceCryptoService::decryptValue(const QString& value) const {
    if (value.isEmpty() || key_.isEmpty()) return std::nullopt;
    // The callback logs the reason for a failed opening, as the result carries none.
    return SealedValue::open(key_, value, logDecryptionFailure);
}

}  // namespace quillora
