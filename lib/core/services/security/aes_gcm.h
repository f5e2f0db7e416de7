#pragma once

#include <QByteArray>

namespace quillora {

// AES-256 in GCM mode with a 96-bit nonce, a 128-bit tag and no associated data:
// the one sealing step shared by the device-bound encryption, the vault and sync.
class AesGcm {
public:
    static constexpr int keySize = 32;
    static constexpr int nonceSize = 12;
    static constexpr int tagSize = 16;

    // Ciphertext (as long as `plain`) followed by the tag. Throws CryptoError on a
    // key or nonce of the wrong size.
    static QByteArray encrypt(const QByteArray& key, const QByteArray& nonce, const QByteArray& plain);

    // The plain bytes of `cipherAndTag`. Throws CryptoAuthenticationError when the tag
    // does not verify (OpenSSL compares it in constant time), CryptoError otherwise.
    static QByteArray decrypt(const QByteArray& key, const QByteArray& nonce, const QByteArray& cipherAndTag);
};

}  // namespace quillora
