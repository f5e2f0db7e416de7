/*
 * Seals API keys under a key derived from the device secret, opens them again, and checks how the
 * shared service instance comes to exist. The first tests use instances made by fromSecret, which
 * need no storage. The last two go through setSecretLoader and getInstance, whose state outlives a
 * single test, so each installs its own loader first and clears it at the end. A fixed sealed text
 * guards the stored format, while round trips and damaged inputs guard the behaviour around it.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include "core/services/security/device_crypto_service.h"
#include "core/services/security/device_secret_store.h"
#include "fakes/in_memory_preferences_store.h"
#include "fakes/in_memory_secure_storage.h"
#include "support/await_task.h"
#include "support/debug_output_capture.h"

namespace quillora::test {

namespace {

const QString fixtureSecret = QStringLiteral("c2MwhqP7OLGlP9VbxI9qQYZqVNUeu0DlzcZ1ORCjOoA=");
// Sealed by an independent AES-GCM implementation under SHA-256(secret ":" salt),
// with the nonce 00 01 .. 0b: "gsk_exampleKey-ÄÖ".
const QString fixtureSealed = QStringLiteral("AAECAwQFBgcICQoL:wVBwikTFu3oK9FmvcOOEdIfvP71z+cneB2GKl+52fv81sHU=");

// Start of the log line that the cases below count, so a change of this wording in the service has
// to be repeated here.
const QString crypto = QStringLiteral("[CRYPTO] Decryption failed: ");

}  // namespace

TEST(DeviceCryptoService, DerivesTheKeyFromTheSecretTextAndTheBuiltInSalt) {
    // Round trips cannot notice a changed salt or hash, because sealing and opening would change
    // together. The fixed key and the fixed sealed text do, and so protect values that are already
    // stored.
    EXPECT_EQ(DeviceCryptoService::deriveKey(fixtureSecret).toHex(),
              QByteArray("c51f6ef2810978e6e412cc8bfb0347ed046cbf9565f5fad18b08e17f35f37ee6"));
    EXPECT_EQ(DeviceCryptoService::fromSecret(fixtureSecret)->decryptValue(fixtureSealed),
              QString::fromUtf8("gsk_exampleKey-ÄÖ"));
}

TEST(DeviceCryptoService, SealsWithFreshNoncesInTheStoredShape) {
    const auto service = DeviceCryptoService::fromSecret(fixtureSecret);
    const QString apiKey(51, QLatin1Char('k'));
    const auto first = service->encryptValue(apiKey);
    const auto second = service->encryptValue(apiKey);
    ASSERT_TRUE(first && second);
    // The same text sealed twice has to differ: repeating a nonce under one AES-GCM key would
    // break the protection of both texts.
    EXPECT_NE(*first, *second);
    // The lengths follow from the input: 12 nonce bytes give 16 Base64 characters without padding,
    // and 51 text bytes plus the 16-byte tag make 67 bytes, which need 23 groups of four, so 92
    // characters.
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9+/]{16}:[A-Za-z0-9+/=]{92}$"));
    EXPECT_TRUE(shape.match(*first).hasMatch()) << first->toStdString();
    EXPECT_EQ(service->decryptValue(*first), apiKey);
    EXPECT_EQ(service->decryptValue(*second), apiKey);
    EXPECT_FALSE(service->encryptValue(QString()).has_value());
}

TEST(DeviceCryptoService, UnreadableValuesYieldNothing) {
    const auto service = DeviceCryptoService::fromSecret(fixtureSecret);
    QString altered = fixtureSealed;
    // Index 16 is the colon, so index 20 is the fourth character of the ciphertext. Swapping it
    // for another letter of the alphabet keeps the Base64 valid, and the failure has to come from
    // authentication.
    altered[20] = altered[20] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    const QString foreign = *DeviceCryptoService::fromSecret(QStringLiteral("another-installation"))
                                 ->encryptValue(QStringLiteral("sk-foreign"));
    struct Case {
        QString name;
        QString value;
        // Empty text and text without a colon are turned down silently; the other cases must leave
        // exactly one log line.
        bool logs;
    };
    const Case cases[] = {
        {QStringLiteral("empty"), QString(), false},
        {QStringLiteral("no colon"), QStringLiteral("plain-api-key-in-clear"), false},
        {QStringLiteral("altered ciphertext"), altered, true},
        {QStringLiteral("other installation"), foreign, true},
        {QStringLiteral("second colon"), fixtureSealed + QStringLiteral(":AAAA"), true},
        {QStringLiteral("unpadded Base64"), QStringLiteral("AAECAwQFBgcICQoL:wVBw"), true},
    };
    for (const Case& c : cases) {
        DebugOutputCapture capture;
        EXPECT_FALSE(service->decryptValue(c.value).has_value()) << c.name.toStdString();
        EXPECT_EQ(capture.linesStartingWith(crypto).size(), c.logs ? 1 : 0) << c.name.toStdString();
    }
}

TEST(DeviceCryptoService, SharesOneInstanceAndOneSecretAmongEarlyCallers) {
    auto storage = std::make_shared<InMemorySecureStorage>();
    auto preferences = std::make_shared<InMemoryPreferencesStore>();
    QTemporaryDir dir;
    DeviceSecretStore store(storage, preferences, dir.filePath(QStringLiteral("device_secret")));
    DeviceCryptoService::setSecretLoader([&store]() { return store.loadOrCreate(); });
    // Both calls are made before either result is awaited, so the second one arrives before the
    // first has been used. Separate creations would show up as two instances or two storage
    // writes.
    auto first = DeviceCryptoService::getInstance();
    auto second = DeviceCryptoService::getInstance();
    const auto a = awaitTask(std::move(first));
    const auto b = awaitTask(std::move(second));
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(storage->writes, 1);
    EXPECT_EQ(awaitTask(DeviceCryptoService::getInstance()).get(), a.get());
    // The loader refers to the local store, so it has to be gone before the store is destroyed.
    DeviceCryptoService::setSecretLoader({});
}

// A key store that could not be read once (locked, busy) is tried again by the next call,
// so one bad moment does not break every key read and write until the next start.
TEST(DeviceCryptoService, AFailedCreationIsTriedAgainByTheNextCall) {
    int attempts = 0;
    DeviceCryptoService::setSecretLoader([&attempts]() -> QCoro::Task<QString> {
        // The co_return below makes this lambda a coroutine, so the exception travels in the task
        // and appears when it is awaited. Calls 1 and 2 throw, call 3 returns the secret.
        if (++attempts < 3) throw std::runtime_error("preferences unreadable");
        co_return QStringLiteral("the device secret");
    });
    EXPECT_THROW(awaitTask(DeviceCryptoService::getInstance()), std::runtime_error);
    EXPECT_THROW(awaitTask(DeviceCryptoService::getInstance()), std::runtime_error);
    const auto service = awaitTask(DeviceCryptoService::getInstance());
    ASSERT_TRUE(service);
    // A separate instance seals and the shared one opens, which works only if the shared one was
    // built from the secret the loader returned.
    EXPECT_EQ(service->decryptValue(*DeviceCryptoService::fromSecret("the device secret")->encryptValue("k")), "k");
    // Success is kept: this call returns the same instance, and the attempt count stays at 3.
    EXPECT_EQ(awaitTask(DeviceCryptoService::getInstance()).get(), service.get());
    EXPECT_EQ(attempts, 3);
    DeviceCryptoService::setSecretLoader({});
}

}  // namespace quillora::test
