/*
 * Seals and opens byte arrays with AES-256-GCM through OpenSSL's EVP interface. Encryption writes
 * the ciphertext and then the tag into one buffer; decryption splits such a buffer and returns the
 * plain bytes only after the tag has verified. The nonce is not part of the output, so the caller
 * must keep it for decryption and must never use it twice with the same key. The cipher context
 * has an owning pointer, which frees it on every throw.
 */
#include "core/services/security/aes_gcm.h"

#include <openssl/evp.h>

#include <memory>

#include "core/services/security/crypto_error.h"

namespace quillora {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* bytesOf(const QByteArray& data) {
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// Runs before any OpenSSL call, because EVP gets bare pointers without lengths and would read past
// the end of a short key or nonce.
void checkSizes(const QByteArray& key, const QByteArray& nonce) {
    if (key.size() != AesGcm::keySize) throw CryptoError("AES-GCM: key must be 32 bytes");
    if (nonce.size() != AesGcm::nonceSize) throw CryptoError("AES-GCM: nonce must be 12 bytes");
}

CipherContext newContext() {
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) throw CryptoError("AES-GCM: out of memory");
    return ctx;
}

}  // namespace

QByteArray AesGcm::encrypt(const QByteArray& key, const QByteArray& nonce, const QByteArray& plain) {
    checkSizes(key, nonce);
    CipherContext ctx = newContext();
    // Room for both parts: 5 plain bytes need 21, with the tag at offset 5.
    QByteArray out(plain.size() + tagSize, Qt::Uninitialized);
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    int len = 0;
    int total = 0;
    // The order matters: the cipher is chosen first, then the nonce length, and only then are key
    // and nonce loaded.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytesOf(key), bytesOf(nonce)) != 1)
        throw CryptoError("AES-GCM: cipher set-up failed");
    // An empty text skips this step, and the result is the 16-byte tag alone.
    if (!plain.isEmpty()) {
        if (EVP_EncryptUpdate(ctx.get(), outBytes, &len, bytesOf(plain), static_cast<int>(plain.size())) != 1)
            throw CryptoError("AES-GCM: encryption failed");
        total = len;
    }
    if (EVP_EncryptFinal_ex(ctx.get(), outBytes + total, &len) != 1) throw CryptoError("AES-GCM: encryption failed");
    total += len;
    // The tag exists only after the final step; `total` then equals the plain size, so it lands
    // right behind the ciphertext.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize, outBytes + total) != 1)
        throw CryptoError("AES-GCM: reading the tag failed");
    return out;
}

QByteArray AesGcm::decrypt(const QByteArray& key, const QByteArray& nonce, const QByteArray& cipherAndTag) {
    checkSizes(key, nonce);
    // Keeps `cipherSize` from going negative. Exactly 16 bytes is valid and opens to an empty
    // array.
    if (cipherAndTag.size() < tagSize) throw CryptoError("AES-GCM: data shorter than the tag");
    const qsizetype cipherSize = cipherAndTag.size() - tagSize;
    CipherContext ctx = newContext();
    QByteArray out(cipherSize, Qt::Uninitialized);
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    QByteArray tag = cipherAndTag.right(tagSize);
    int len = 0;
    int total = 0;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytesOf(key), bytesOf(nonce)) != 1)
        throw CryptoError("AES-GCM: cipher set-up failed");
    if (cipherSize > 0) {
        // What this writes is unverified until the final step below succeeds, so `out` must not be
        // used earlier.
        if (EVP_DecryptUpdate(ctx.get(), outBytes, &len, bytesOf(cipherAndTag), static_cast<int>(cipherSize)) != 1)
            throw CryptoError("AES-GCM: decryption failed");
        total = len;
    }
    // The expected tag has to be set before the final step, which compares against it.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) != 1)
        throw CryptoError("AES-GCM: setting the tag failed");
    // The tag comparison inside EVP_DecryptFinal_ex is constant-time.
    if (EVP_DecryptFinal_ex(ctx.get(), outBytes + total, &len) != 1)
        throw CryptoAuthenticationError("AES-GCM: authentication failed (wrong key or altered data)");
    return out;
}

}  // namespace quillora
