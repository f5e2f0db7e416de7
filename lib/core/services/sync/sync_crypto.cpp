/*
 * Encrypts sync data with AES-GCM under a master key, and protects that master key with a key
 * derived from a passphrase by Argon2id. Payloads go from JSON to bytes to a blob to Base64, and
 * decryption walks the same steps backwards, stopping with an exception at the first that fails.
 * The master key is itself wrapped as such a blob, stored beside the salt and algorithm name
 * needed to open it. The class works on its arguments alone and holds no keys.
 */
#include "core/services/sync/sync_crypto.h"

#include <QJsonDocument>
#include <QtConcurrent/QtConcurrent>
#include <argon2.h>
#include <qcoro/qcorofuture.h>

#include <stdexcept>

#include "core/services/security/aes_gcm.h"
#include "core/services/security/crypto_error.h"
#include "core/services/security/secure_random.h"
#include "core/services/security/strict_base64.h"
#include "core/services/security/strict_utf8.h"
#include "core/services/sync/sync_crypto_error.h"

namespace quillora {

QByteArray SyncCrypto::generateMasterKey() { return SecureRandom::bytes(keySize); }
QByteArray SyncCrypto::generateSalt() { return SecureRandom::bytes(saltSize); }
QByteArray SyncCrypto::generateNonce() { return SecureRandom::bytes(nonceSize); }

void SyncCrypto::_assertKey(const QByteArray& key) {
    if (key.size() != keySize)
        throw std::invalid_argument(
            QStringLiteral("SyncCrypto: key must be %1 bytes, got %2").arg(keySize).arg(key.size()).toStdString());
}

// The blob is the nonce followed by the AES-GCM output. A fresh nonce is drawn on each call
// because reusing one under the same key breaks GCM; equal plaintexts therefore give different
// blobs.
QByteArray SyncCrypto::encryptBytes(const QByteArray& key, const QByteArray& plaintext) {
    _assertKey(key);
    const QByteArray nonce = generateNonce();
    return nonce + AesGcm::encrypt(key, nonce, plaintext);
}

// Takes the blob first and the key second, the reverse of encryptBytes; both are QByteArray, so a
// swap still compiles.
QByteArray SyncCrypto::decryptBytes(const QByteArray& blob, const QByteArray& key) {
    _assertKey(key);
    if (blob.size() < blobOverhead) throw SyncCryptoFormatError("SyncCrypto: blob too short");
    return AesGcm::decrypt(key, blob.left(nonceSize), blob.mid(nonceSize));
}

QString SyncCrypto::encryptJsonToBase64(const QByteArray& key, const QJsonObject& object) {
    return StrictBase64::encode(encryptBytes(key, QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

QJsonObject SyncCrypto::decryptBase64ToJson(const QByteArray& key, const QString& text) {
    const std::optional<QByteArray> blob = StrictBase64::decode(text);
    if (!blob) throw SyncCryptoFormatError("SyncCrypto: payload is not valid Base64");
    const QByteArray plain = decryptBytes(*blob, key);
    if (!StrictUtf8::decode(plain)) throw SyncCryptoFormatError("SyncCrypto: payload is not valid UTF-8");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(plain, &error);
    if (error.error != QJsonParseError::NoError)
        throw SyncCryptoFormatError(("SyncCrypto: payload is not valid JSON: " + error.errorString()).toStdString());
    if (!document.isObject()) throw SyncCryptoFormatError("SyncCrypto: decoded payload is not an object");
    return document.object();
}

// Slow and memory-hungry by design, so UI code should use deriveKekFromPassphrase. Changing the
// passes, memory or lanes changes the derived key, and master keys wrapped before would no longer
// open.
QByteArray SyncCrypto::deriveKekBlocking(const QString& passphrase, const QByteArray& salt) {
    const QByteArray password = passphrase.toUtf8();
    QByteArray out(keySize, Qt::Uninitialized);
    const int rc = argon2id_hash_raw(argonPasses, argonMemoryKiB, argonLanes, password.constData(),
                                     static_cast<size_t>(password.size()), salt.constData(),
                                     static_cast<size_t>(salt.size()), out.data(), static_cast<size_t>(out.size()));
    if (rc != ARGON2_OK)
        throw CryptoError(std::string("SyncCrypto: key derivation failed: ") + argon2_error_message(rc));
    return out;
}

QCoro::Task<QByteArray> SyncCrypto::deriveKekFromPassphrase(QString passphrase, QByteArray salt) {
    // An exception on the worker is carried by the future and rethrown here.
    QFuture<QByteArray> future =
        QtConcurrent::run([passphrase, salt]() { return deriveKekBlocking(passphrase, salt); });
    co_return co_await future;
}

QCoro::Task<WrappedMasterKey> SyncCrypto::wrapMasterKey(QByteArray masterKey, QString passphrase) {
    // Needed here because encryptBytes checks only the wrapping key; a master key of the wrong
    // size would otherwise be wrapped unnoticed.
    _assertKey(masterKey);
    const QByteArray salt = generateSalt();
    const QByteArray kek = co_await deriveKekFromPassphrase(passphrase, salt);
    co_return WrappedMasterKey{encryptBytes(kek, masterKey), salt, WrappedMasterKey::currentAlgo};
}

QCoro::Task<QByteArray> SyncCrypto::unwrapMasterKey(QString passphrase, WrappedMasterKey wrapped) {
    // Checked before the costly derivation, whose parameters hold for the current algorithm only.
    if (wrapped.algo != WrappedMasterKey::currentAlgo)
        throw SyncCryptoUnsupportedError(
            ("SyncCrypto: unsupported master key algo \"" + wrapped.algo + "\"").toStdString());
    const QByteArray kek = co_await deriveKekFromPassphrase(passphrase, wrapped.salt);
    // A wrong passphrase derives a different key, which fails GCM's tag check.
    co_return decryptBytes(wrapped.wrapped, kek);
}

}  // namespace quillora
