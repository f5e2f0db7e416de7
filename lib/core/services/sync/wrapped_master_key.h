#pragma once

#include <QByteArray>
#include <QString>

namespace quillora {

// The sync master key sealed under a key derived from the user's passphrase, as the
// backend stores it (three texts: the two Base64 forms and the scheme name).
struct WrappedMasterKey {
    static inline const QString currentAlgo = QStringLiteral("argon2id-aesgcm-v1");

    QByteArray wrapped;  // nonce, sealed 32-byte key, tag: 60 bytes
    QByteArray salt;     // 16 bytes
    QString algo;

    QString wrappedB64() const;
    QString saltB64() const;
    // Throws SyncCryptoFormatError when either text is not strict standard Base64.
    static WrappedMasterKey fromBase64(const QString& wrappedB64, const QString& saltB64, const QString& algo);
};

}  // namespace quillora
