/*
 * Checks the building blocks under the sealing code: strict Base64, AES-GCM with a 16-byte tag,
 * and random bytes. The emphasis is on refusal, since the callers depend on malformed or altered
 * input raising an error or giving no value, not a wrong result.
 */
#include <gtest/gtest.h>

#include "core/services/security/aes_gcm.h"
#include "core/services/security/crypto_error.h"
#include "core/services/security/secure_random.h"
#include "core/services/security/strict_base64.h"

namespace quillora::test {

TEST(StrictBase64, DecodesOnlyCanonicalText) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},           {"AA==", true},     {"AAE=", true},    {"AAEC", true},
        {"AA", false},        // padding missing
        {"AA=", false},       // padding short
        {"AB==", false},      // stray bits in the last character
        {"AA==AA==", false},  // padding inside
        {"AA ==", false},     {"AA\n==", false},   {"A-_=", false},  // URL alphabet is not ours
        {"AAAA=", false},     {"ÄAAA", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrictBase64::decode(QString::fromUtf8(c.text)).has_value(), c.valid) << c.text;
    }
    EXPECT_EQ(StrictBase64::decode(QStringLiteral("AAEC")).value(), QByteArray::fromHex("000102"));
    // The bits of fb ff split into 62, 63 and 60, giving "+", "/" and "8" plus one padding sign,
    // so both characters that the URL alphabet replaces are covered.
    EXPECT_EQ(StrictBase64::encode(QByteArray::fromHex("fbff")), QStringLiteral("+/8="));
}

TEST(AesGcm, RoundTripsAndRefusesAlteredData) {
    const QByteArray key = SecureRandom::bytes(32);
    const QByteArray nonce = SecureRandom::bytes(12);
    const QByteArray plain("a short secret");
    const QByteArray sealed = AesGcm::encrypt(key, nonce, plain);
    ASSERT_EQ(sealed.size(), plain.size() + 16);
    EXPECT_EQ(AesGcm::decrypt(key, nonce, sealed), plain);
    // Flips one bit in each of the 30 bytes in turn: 0 to 13 are ciphertext, 14 to 29 the tag.
    for (qsizetype i = 0; i < sealed.size(); ++i) {
        QByteArray altered = sealed;
        altered[i] = static_cast<char>(altered[i] ^ 0x01);
        EXPECT_THROW(AesGcm::decrypt(key, nonce, altered), CryptoAuthenticationError) << "byte " << i;
    }
    EXPECT_THROW(AesGcm::decrypt(SecureRandom::bytes(32), nonce, sealed), CryptoAuthenticationError);
    // Each length is one below the limit: a 31-byte key, an 11-byte nonce, and 15 bytes that
    // cannot even hold the tag.
    EXPECT_THROW(AesGcm::encrypt(key.left(31), nonce, plain), CryptoError);
    EXPECT_THROW(AesGcm::encrypt(key, nonce.left(11), plain), CryptoError);
    EXPECT_THROW(AesGcm::decrypt(key, nonce, sealed.left(15)), CryptoError);
}

TEST(SecureRandom, GivesFreshBytesOfTheAskedLength) {
    EXPECT_EQ(SecureRandom::bytes(0).size(), 0);
    const QByteArray a = SecureRandom::bytes(32);
    EXPECT_EQ(a.size(), 32);
    // Two draws of 32 bytes coincide with a chance of 1 in 2 to the 256, so equality means a
    // broken source.
    EXPECT_NE(a, SecureRandom::bytes(32));
}

}  // namespace quillora::test
