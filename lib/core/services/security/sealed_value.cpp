/*
 * Seals a text into one printable string and opens it again, with the nonce travelling in front of
 * the ciphertext. open reports a failure as none, so callers need no exception handling for
 * damaged or foreign values.
 */
#include "core/services/security/sealed_value.h"

#include "core/services/security/aes_gcm.h"
#include "core/services/security/crypto_error.h"
#include "core/services/security/secure_random.h"
#include "core/services/security/strict_base64.h"
#include "core/services/security/strict_utf8.h"

namespace quillora {

QString SealedValue::seal(const QByteArray& key, const QString& text) {
    // AES-GCM loses its protection when a nonce repeats under the same key, so it is drawn anew
    // per call.
    const QByteArray nonce = SecureRandom::bytes(AesGcm::nonceSize);
    const QByteArray sealed = AesGcm::encrypt(key, nonce, text.toUtf8());
    return StrictBase64::encode(nonce) + QLatin1Char(':') + StrictBase64::encode(sealed);
}

std::optional<QString> SealedValue::open(const QByteArray& key, const QString& value, const FailureLog& logFailure) {
    // The Base64 alphabet has no colon, so the first one is the separator.
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    if (colon < 0) return std::nullopt;
    const std::optional<QByteArray> nonce = StrictBase64::decode(value.left(colon));
    const std::optional<QByteArray> sealed = StrictBase64::decode(value.mid(colon + 1));
    if (!nonce || !sealed) {
        logFailure(QStringLiteral("malformed Base64"));
        return std::nullopt;
    }
    try {
        const std::optional<QString> text = StrictUtf8::decode(AesGcm::decrypt(key, *nonce, *sealed));
        if (!text) logFailure(QStringLiteral("the plain text is not UTF-8"));
        return text;
    } catch (const CryptoError& e) {
        logFailure(QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

}  // namespace quillora
