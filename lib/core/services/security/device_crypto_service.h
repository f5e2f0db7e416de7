#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quillora {

class DeviceSecretStore;

// Seals short secrets kept in the settings table (API keys, the sync master key)
// under a key that exists only on this installation. The key is derived from the
// installation's device secret (see DeviceSecretStore) and lives only in memory.
class DeviceCryptoService {
public:
    // The one shared instance. The first call reads or creates the device secret;
    // every later call, also one made while the first is pending, gets that same
    // result, so one secret is ever made. A failed creation fails its waiting callers;
    // the next call tries again.
    static QCoro::Task<std::shared_ptr<DeviceCryptoService>> getInstance();

    // Where getInstance() takes the secret from; replaces the shared instance.
    // The default is the secure storage with its owner-only file fallback.
    using SecretLoader = std::function<QCoro::Task<QString>()>;
    static void setSecretLoader(SecretLoader loader);

    // An instance over a known secret text (a second process over the same storage).
    static std::shared_ptr<DeviceCryptoService> fromSecret(const QString& secretText);

    // Base64(nonce) ":" Base64(ciphertext and tag), or nothing for an empty text.
    std::optional<QString> encryptValue(const QString& text) const;
    // The plain text, or nothing for an empty, malformed, foreign or altered value.
    std::optional<QString> decryptValue(const QString& value) const;

    static QByteArray deriveKey(const QString& secretText);

private:
    explicit DeviceCryptoService(QByteArray key) : key_(std::move(key)) {}
    QByteArray key_;
};

}  // namespace quillora
