/*
 * Checks the encryption that sync rests on, from raw bytes up to a passphrase-protected master
 * key. Byte blobs are sealed with AES-GCM under a 32-byte key, JSON objects travel as the Base64
 * of such a blob, and the master key is itself sealed under a key derived from the passphrase with
 * Argon2id. Fixed expected values pin the format and the derivation, while round trips and damaged
 * input cover the rest. Failures are told apart by exception type and often by exact message, so a
 * change of wording breaks tests too.
 */
#include <gtest/gtest.h>

#include <QJsonArray>

#include "core/services/security/crypto_error.h"
#include "core/services/sync/sync_crypto.h"
#include "core/services/sync/sync_crypto_error.h"
#include "support/await_task.h"

namespace quillora::test {

namespace {

// The bytes 00 to 1f in order. They must stay as they are, because the payload sealed by another
// implementation opens only under this key.
QByteArray masterKeyFixture() {
    QByteArray key;
    for (int i = 0; i < 32; ++i) key.append(static_cast<char>(i));
    return key;
}

// The caller names Error and F is deduced. An exception of another type is not caught here and
// fails the test, so a matching text also proves the type.
template <class Error, class F>
std::string messageOf(F&& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "<no error>";
}

}  // namespace

TEST(SyncCrypto, KeysOfTheWrongLengthAreRefusedWithTheirLengthNamed) {
    const QByteArray shortKey(31, 'k');
    // A properly sealed blob, so that the key is the only fault when decryption is tried.
    // Encryption takes the key first and decryption takes it last; both are QByteArray, so swapped
    // arguments would still compile.
    const QByteArray blob = SyncCrypto::encryptBytes(masterKeyFixture(), "x");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { SyncCrypto::encryptBytes(shortKey, "x"); }),
              "SyncCrypto: key must be 32 bytes, got 31");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { SyncCrypto::decryptBytes(blob, shortKey); }),
              "SyncCrypto: key must be 32 bytes, got 31");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { SyncCrypto::encryptBytes(QByteArray(33, 'k'), "x"); }),
              "SyncCrypto: key must be 32 bytes, got 33");
}

TEST(SyncCrypto, BlobsRoundTripAndEveryAlteredByteFails) {
    const QByteArray key = SyncCrypto::generateMasterKey();
    // Sealing nothing still gives 28 bytes, the 12-byte nonce and the 16-byte tag. That is the
    // smallest blob that can be opened.
    const QByteArray empty = SyncCrypto::encryptBytes(key, QByteArray());
    EXPECT_EQ(empty.size(), 28);
    EXPECT_EQ(SyncCrypto::decryptBytes(empty, key), QByteArray());
    // With 27 bytes there is no room for nonce and tag, so this is a format error and not a failed
    // authentication.
    EXPECT_EQ(messageOf<SyncCryptoFormatError>([&] { SyncCrypto::decryptBytes(empty.left(27), key); }),
              "SyncCrypto: blob too short");

    const QByteArray plain("{\"title\":\"Groceries\"}");
    const QByteArray blob = SyncCrypto::encryptBytes(key, plain);
    // The ciphertext is as long as the text: 21 bytes in, 49 bytes out.
    ASSERT_EQ(blob.size(), plain.size() + 28);
    EXPECT_NE(blob, SyncCrypto::encryptBytes(key, plain)) << "fresh nonce per sealing";
    EXPECT_EQ(SyncCrypto::decryptBytes(blob, key), plain);
    // Each pass flips the top bit of one byte in its own copy, so the loop reaches nonce,
    // ciphertext and tag alike. Writing to the copy detaches it from the shared data and leaves
    // blob unchanged.
    for (qsizetype i = 0; i < blob.size(); ++i) {
        QByteArray altered = blob;
        altered[i] = static_cast<char>(altered[i] ^ 0x80);
        EXPECT_EQ(messageOf<CryptoAuthenticationError>([&] { SyncCrypto::decryptBytes(altered, key); }),
                  "AES-GCM: authentication failed (wrong key or altered data)")
            << "byte " << i;
    }
    EXPECT_THROW(SyncCrypto::decryptBytes(blob, SyncCrypto::generateMasterKey()), CryptoAuthenticationError);
}

TEST(SyncCrypto, PayloadsOpenFromTheSharedFormat) {
    // Sealed by an independent AES-GCM implementation with the nonce 07 07 .. 07.
    const QString foreign =
        QStringLiteral("BwcHBwcHBwcHBwcHdEjPOE019Zr3vz+i9DiA98R+t1HAnqNkIbV1lDBOVtuo3ZP37a0C0g==");
    const QJsonObject opened = SyncCrypto::decryptBase64ToJson(masterKeyFixture(), foreign);
    EXPECT_EQ(opened, (QJsonObject{{"id", "n1"}, {"title", "Hi"}}));

    // Accented letters, a symbol beyond Latin-1 and a nested array would show any loss on the way
    // through UTF-8 and JSON.
    const QJsonObject note{{"id", "n2"}, {"title", QString::fromUtf8("Nákup ✓")}, {"tags", QJsonArray{"a", "b"}}};
    const QString text = SyncCrypto::encryptJsonToBase64(masterKeyFixture(), note);
    // The objects are compared and not the texts, since a fresh nonce makes each sealed text
    // different.
    EXPECT_EQ(SyncCrypto::decryptBase64ToJson(masterKeyFixture(), text), note);
}

TEST(SyncCrypto, MalformedPayloadsFailWithAFormatError) {
    const QByteArray key = masterKeyFixture();
    // These three are sealed correctly under the key, so they pass authentication and their faults
    // appear only once the decrypted bytes are read as UTF-8, as JSON and as an object.
    const QString sealedArray = QString::fromLatin1(SyncCrypto::encryptBytes(key, "[1,2]").toBase64());
    const QString sealedJunk = QString::fromLatin1(SyncCrypto::encryptBytes(key, "not json").toBase64());
    const QString sealedBadUtf8 = QString::fromLatin1(SyncCrypto::encryptBytes(key, "{\"a\":\"\xff\"}").toBase64());
    struct Case {
        QString text;
        std::string message;
    };
    // The cut text fails before decryption: 8 bytes of junk seal to 36, which is 48 Base64
    // characters, and 47 is not a whole number of groups. "AAAA" is valid Base64 but gives only 3
    // bytes, below the 28 needed.
    const Case cases[] = {
        {sealedArray, "SyncCrypto: decoded payload is not an object"},
        {sealedJunk.left(sealedJunk.size() - 1), "SyncCrypto: payload is not valid Base64"},
        {QStringLiteral("AAAA"), "SyncCrypto: blob too short"},
        {sealedBadUtf8, "SyncCrypto: payload is not valid UTF-8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(messageOf<SyncCryptoFormatError>([&] { SyncCrypto::decryptBase64ToJson(key, c.text); }), c.message);
    // Only the start of the message is compared, which leaves room for detail after it.
    EXPECT_NE(messageOf<SyncCryptoFormatError>([&] { SyncCrypto::decryptBase64ToJson(key, sealedJunk); })
                  .find("SyncCrypto: payload is not valid JSON"),
              std::string::npos);
}

// Expected values computed once with the argon2 command-line tool:
//   echo -n PASS | argon2 SALT -id -t 3 -m 16 -p 4 -l 32 -r
TEST(SyncCrypto, KeyDerivationMatchesTheReferenceArgon2id) {
    // The salts are used as their 16 ASCII bytes, not decoded from Base64 or hex. Changing the
    // derivation's cost settings changes these results, and master keys wrapped earlier would no
    // longer open.
    struct Case {
        const char* passphrase;
        const char* salt;
        const char* expectedHex;
    };
    const Case cases[] = {
        {"correct horse", "SALTSALTSALTSALT", "5dd4139db020c2f916276a0f57cf3056fd9ddbfddc0e8ea4e0b0e35c9ed89065"},
        {"pw", "SALTSALTSALTSALT", "75577824ef82d827992f9372d5a696b453993c606900822393ad3b6dff565ea9"},
        // Neither trimmed nor normalised: the trailing blank and the UTF-8 bytes count.
        {"pässwörd ", "0123456789abcdef", "aa882e7697a0b4d2b6613384bf17a0944d6cf6395b3156f610a4d0b9caf27eaa"},
    };
    for (const Case& c : cases) {
        const QByteArray kek =
            awaitTask(SyncCrypto::deriveKekFromPassphrase(QString::fromUtf8(c.passphrase), QByteArray(c.salt)));
        EXPECT_EQ(kek.toHex(), QByteArray(c.expectedHex)) << c.passphrase;
    }
}

TEST(SyncCrypto, WrappedMasterKeyOpensOnlyWithItsPassphrase) {
    const QByteArray master = SyncCrypto::generateMasterKey();
    const WrappedMasterKey wrapped = awaitTask(SyncCrypto::wrapMasterKey(master, QStringLiteral("tajné heslo")));
    // The 32-byte key plus 28 bytes of nonce and tag makes 60. Base64 turns 60 bytes into 80
    // characters and the 16-byte salt into 24.
    EXPECT_EQ(wrapped.wrapped.size(), 60);
    EXPECT_EQ(wrapped.salt.size(), 16);
    EXPECT_EQ(wrapped.algo, QStringLiteral("argon2id-aesgcm-v1"));
    EXPECT_EQ(wrapped.wrappedB64().size(), 80);
    EXPECT_EQ(wrapped.saltB64().size(), 24);

    // Another device sees only the three stored texts.
    const WrappedMasterKey fromBackend =
        WrappedMasterKey::fromBase64(wrapped.wrappedB64(), wrapped.saltB64(), wrapped.algo);
    EXPECT_EQ(awaitTask(SyncCrypto::unwrapMasterKey(QStringLiteral("tajné heslo"), fromBackend)), master);
    // One trailing blank derives another key, so the wrong passphrase shows up as a failed
    // authentication.
    EXPECT_THROW(awaitTask(SyncCrypto::unwrapMasterKey(QStringLiteral("tajné heslo "), fromBackend)),
                 CryptoAuthenticationError);
    // 16 bytes would be a valid AES-128 key, yet both calls insist on 32.
    EXPECT_THROW(SyncCrypto::encryptBytes(QByteArray(16, 'k'), "x"), std::invalid_argument);
    EXPECT_THROW(awaitTask(SyncCrypto::wrapMasterKey(QByteArray(16, 'k'), QStringLiteral("pw"))), std::invalid_argument);
}

TEST(SyncCrypto, UnknownSchemesAreRefusedBeforeAnyDerivation) {
    // The name is compared exactly: another case, another version, an empty text and a trailing
    // blank are all refused.
    for (const char* algo : {"Argon2id-aesgcm-v1", "argon2id-aesgcm-v2", "", "argon2id-aesgcm-v1 "}) {
        // A salt Argon2 would reject shows that no derivation was attempted.
        const WrappedMasterKey wrapped{QByteArray(60, 'w'), QByteArray(), QString::fromLatin1(algo)};
        EXPECT_EQ(messageOf<SyncCryptoUnsupportedError>(
                      [&] { awaitTask(SyncCrypto::unwrapMasterKey(QStringLiteral("pw"), wrapped)); }),
                  "SyncCrypto: unsupported master key algo \"" + std::string(algo) + "\"");
    }
    // Three characters without padding are not valid Base64. The salt and the scheme are
    // acceptable, so the first text alone causes the failure.
    EXPECT_THROW(WrappedMasterKey::fromBase64(QStringLiteral("AAA"), QStringLiteral("AAAA"), WrappedMasterKey::currentAlgo),
                 SyncCryptoFormatError);
}

}  // namespace quillora::test
