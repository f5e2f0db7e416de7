#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace quillora {

// A text sealed under a 32-byte key: Base64(12-byte nonce) ":" Base64(AES-256-GCM
// ciphertext and tag), without associated data. The device-bound secrets and the
// vault's marked texts share this form.
class SealedValue {
public:
    using FailureLog = std::function<void(const QString& reason)>;

    // A fresh nonce each time. Throws CryptoError when the key or the random source fails.
    static QString seal(const QByteArray& key, const QString& text);
    // The plain text, or none. A value without a colon is not a sealed value and gives
    // none quietly; malformed parts, a wrong key or altered bytes also give none, after
    // `logFailure` was told why.
    static std::optional<QString> open(const QByteArray& key, const QString& value, const FailureLog& logFailure);
};

}  // namespace quillora
