#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/services/sync/wrapped_master_key.h"

namespace quillora {

// Seals and opens synchronised payloads under the user's 32-byte master key, and wraps
// that key under an Argon2id key derived from the passphrase. The formats are shared by
// every device of the user; failures are thrown with their messages, nothing is logged.
class SyncCrypto {
public:
    static constexpr int keySize = 32;
    static constexpr int saltSize = 16;
    static constexpr int nonceSize = 12;
    static constexpr int blobOverhead = 28;  // nonce + tag

    // Argon2id (version 19) cost of the key-encryption key.
    static constexpr uint32_t argonPasses = 3;
    static constexpr uint32_t argonLanes = 4;
    static constexpr uint32_t argonMemoryKiB = 65536;

    static QByteArray generateMasterKey();
    static QByteArray generateSalt();
    static QByteArray generateNonce();

    // nonce | ciphertext | tag. Throws std::invalid_argument for a key of the wrong size.
    static QByteArray encryptBytes(const QByteArray& key, const QByteArray& plaintext);
    // Throws std::invalid_argument, SyncCryptoFormatError or CryptoAuthenticationError.
    static QByteArray decryptBytes(const QByteArray& blob, const QByteArray& key);

    static QString encryptJsonToBase64(const QByteArray& key, const QJsonObject& object);
    static QJsonObject decryptBase64ToJson(const QByteArray& key, const QString& text);

    // The derivation fills 64 MiB and takes a noticeable time: it runs on a worker
    // thread and is awaited, so the window never freezes.
    static QCoro::Task<QByteArray> deriveKekFromPassphrase(QString passphrase, QByteArray salt);
    // The same derivation on the calling thread.
    static QByteArray deriveKekBlocking(const QString& passphrase, const QByteArray& salt);

    static QCoro::Task<WrappedMasterKey> wrapMasterKey(QByteArray masterKey, QString passphrase);
    // Throws SyncCryptoUnsupportedError before any derivation for an unknown scheme, and
    // CryptoAuthenticationError for a wrong passphrase.
    static QCoro::Task<QByteArray> unwrapMasterKey(QString passphrase, WrappedMasterKey wrapped);

private:
    static void _assertKey(const QByteArray& key);
};

}  // namespace quillora
