/*
 * Fills a byte array from OpenSSL's generator and throws on failure, because the array starts
 * uninitialized and must not be handed out unfilled.
 */
#include "core/services/security/secure_random.h"

#include <openssl/rand.h>

#include "core/services/security/crypto_error.h"

namespace quillora {

QByteArray SecureRandom::bytes(int count) {
    if (count < 0) throw CryptoError("SecureRandom: negative byte count");
    QByteArray out(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), count) != 1)
        throw CryptoError("SecureRandom: the system random source failed");
    return out;
}

}  // namespace quillora
