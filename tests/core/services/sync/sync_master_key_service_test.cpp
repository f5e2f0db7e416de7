/*
 * Runs the master key's life on simulated devices against a loopback backend whose state is kept
 * in PostgreSQL. One device creates the key and uploads it wrapped under a passphrase, another
 * unlocks the same key, and each keeps a sealed local copy and claims a device slot. The fixture
 * starts the server before a test builds its devices, and interceptors replace single answers to
 * provoke failures. Some failures are thrown as exceptions, while slot listing, releasing and
 * claiming log theirs and carry on.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/services/security/device_crypto_service.h"
#include "core/services/security/device_secret_store.h"
#include "core/services/settings/settings_service.h"
#include "core/services/sync/sync_master_key_error.h"
#include "core/services/sync/sync_master_key_service.h"
#include "fakes/in_memory_preferences_store.h"
#include "fakes/in_memory_secure_storage.h"
#include "sync_test_device.h"

namespace quillora::test {
namespace {

// One installation of the application: its store, sealed settings and key service.
class KeyDevice {
public:
    // The settings must be initialised with the database before the key service is built on them.
    // Both lambdas keep a pointer to this object, so it has to stay at its address while the
    // settings live.
    KeyDevice(LoopbackBackendServer& server, const QString& userId, const QString& token, const QString& machine)
        : device(server, userId, token), machineId(machine) {
        settings = std::make_unique<SettingsService>(
            [this]() -> QCoro::Task<std::shared_ptr<DeviceCryptoService>> {
                // The secret lives in this device's own storage and directory, so two devices in
                // one test never share it. The coroutine reaches them through the lambda's
                // captures, which must therefore outlive the task.
                DeviceSecretStore store(secureStorage, preferences, dir.filePath(QStringLiteral("device_secret")));
                co_return DeviceCryptoService::fromSecret(co_await store.loadOrCreate());
            },
            [this] { return machineId; });
        awaitTask(settings->initWithDatabase(device.t.db()));
        keys = std::make_unique<SyncMasterKeyService>(*settings, *device.client);
    }
    QString deviceId() { return awaitTask(settings->getDesktopDeviceId()); }

    // Members are destroyed in reverse order, so keys goes first and settings next, before the
    // stores, directory and client they were built on. Keep that order when adding members.
    SyncTestDevice device;
    QString machineId;
    QTemporaryDir dir;
    std::shared_ptr<InMemorySecureStorage> secureStorage = std::make_shared<InMemorySecureStorage>();
    std::shared_ptr<InMemoryPreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
    std::unique_ptr<SettingsService> settings;
    std::unique_ptr<SyncMasterKeyService> keys;
};

// Catches any std::exception, so an unexpected type shows as a differing text and does not end the
// test.
template <class F>
std::string failureOf(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<no failure>";
}

class SyncMasterKeyTest : public ::testing::Test {
protected:
    // The backend's tables in PostgreSQL, so the schema's own policies meet the client.
    void SetUp() override {
        QString error;
        // A fatal failure in SetUp keeps the test body from running, so no device ever talks to a
        // server that is not ready.
        ASSERT_TRUE(server.keepStateInPostgres(&error)) << error.toStdString();
        ASSERT_TRUE(server.listen());
    }
    // A new server for each test. As a fixture member it outlives the devices, which are locals of
    // the test body.
    LoopbackBackendServer server;
};

TEST_F(SyncMasterKeyTest, TheFirstDeviceSetsUpAndTheSecondUnlocksTheSameKey) {
    // Both devices belong to the same account but have their own session token and machine id, so
    // they share the remote key and nothing local.
    KeyDevice first(server, "alice", "token-1", "machine-1");
    KeyDevice second(server, "alice", "token-2", "machine-2");
    EXPECT_FALSE(TaskWaiter::wait(first.keys->hasRemoteKey()));
    const QByteArray key = TaskWaiter::wait(first.keys->setupNewKey("correct horse"));
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(TaskWaiter::wait(first.keys->loadFromKeychain()), key);
    const QJsonArray rows = server.rows("encrypted_master_keys");
    // Stops the test before rows[0] is read from an empty array.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject().value("algo").toString(), "argon2id-aesgcm-v1");
    EXPECT_EQ(rows[0].toObject().value("wrapped_key").toString().size(), 80);
    // The key is stored sealed, never as its Base64 text.
    const auto stored = awaitTask(first.device.t.db().getSetting("sync_master_key_b64"));
    ASSERT_TRUE(stored);
    EXPECT_NE(*stored, QString::fromLatin1(key.toBase64()));

    EXPECT_TRUE(TaskWaiter::wait(second.keys->hasRemoteKey()));
    // A second set-up must be refused, since a new key in place of the first would shut out the
    // device that already uses it.
    EXPECT_EQ(failureOf([&] { TaskWaiter::wait(second.keys->setupNewKey("other")); }),
              "SyncMasterKeyException(SyncMasterKeyError.remoteKeyExists): Sync is already set up for this account; "
              "unlock with the passphrase");
    // Caught by hand because the error code is checked as well, and only the start of the message
    // is fixed.
    try {
        TaskWaiter::wait(second.keys->unlockWithPassphrase("wrong horse"));
        ADD_FAILURE() << "a wrong passphrase unlocked the key";
    } catch (const SyncMasterKeyException& e) {
        EXPECT_EQ(e.error(), SyncMasterKeyError::wrongPassphrase);
        EXPECT_TRUE(e.message().startsWith("Wrong passphrase or corrupt wrapped key: "));
    }
    // The failed attempt must leave no key behind; only the correct passphrase below stores one.
    EXPECT_EQ(TaskWaiter::wait(second.keys->loadFromKeychain()), std::nullopt);
    EXPECT_EQ(TaskWaiter::wait(second.keys->unlockWithPassphrase("correct horse")), key);
    EXPECT_EQ(TaskWaiter::wait(second.keys->loadFromKeychain()), key);

    const QList<SyncDeviceSlot> found = TaskWaiter::wait(second.keys->listDeviceSlots());
    // Set-up claimed one slot and unlocking the other, with no separate claim call in this test.
    ASSERT_EQ(found.size(), 2);
    // Both ids are collected first, so the check does not depend on the order in which the slots
    // arrive.
    QStringList ids{found[0].deviceId, found[1].deviceId};
    EXPECT_TRUE(ids.contains(first.deviceId()));
    EXPECT_TRUE(ids.contains(second.deviceId()));
    EXPECT_EQ(found[0].label, "Windows");
    EXPECT_EQ(found[0].platform, "windows");
}

TEST_F(SyncMasterKeyTest, UnlockWithoutABackendKeyAndSignedOutCallsFailClearly) {
    KeyDevice device(server, "alice", "token-1", "machine-1");
    try {
        TaskWaiter::wait(device.keys->unlockWithPassphrase("anything"));
        ADD_FAILURE() << "unlocked without a backend key";
    } catch (const SyncMasterKeyException& e) {
        EXPECT_EQ(e.error(), SyncMasterKeyError::noRemoteKey);
        EXPECT_EQ(e.message(), "No remote key found");
        EXPECT_STREQ(e.what(), "SyncMasterKeyException(SyncMasterKeyError.noRemoteKey): No remote key found");
    }
    device.device.signOut();
    // Capturing starts after the sign-out, so the counts below cover only the signed-out calls.
    // Set-up throws, while listing gives an empty list and releasing gives false, each with one
    // log line.
    LogCapture log;
    EXPECT_EQ(failureOf([&] { TaskWaiter::wait(device.keys->setupNewKey("p")); }), "SyncMasterKeyService: not signed in");
    EXPECT_TRUE(TaskWaiter::wait(device.keys->listDeviceSlots()).isEmpty());
    EXPECT_EQ(log.count("[SYNC_KEY] listDeviceSlots failed: SyncMasterKeyService: not signed in"), 1);
    EXPECT_FALSE(TaskWaiter::wait(device.keys->releaseDeviceSlot("x")));
    EXPECT_EQ(log.count("[SYNC_KEY] releaseDeviceSlot failed: SyncMasterKeyService: not signed in"), 1);
    EXPECT_TRUE(server.requests().isEmpty() || server.count("POST", "/rpc/release_sync_device") == 0);
}

TEST_F(SyncMasterKeyTest, AFailingClaimStillLetsSetUpSucceed) {
    KeyDevice device(server, "alice", "token-1", "machine-1");
    server.setInterceptor([](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Response> {
        // Only the claim is answered with 404. Returning nullopt leaves the other requests to the
        // normal server, so the key itself is still uploaded.
        if (r.path().endsWith("/rpc/claim_sync_device")) return LoopbackHttpServer::Response::json(404, R"({"message":"no such function"})");
        return std::nullopt;
    });
    LogCapture log;
    const QByteArray key = TaskWaiter::wait(device.keys->setupNewKey("pass phrase"));
    // The key was stored locally although the claim failed; the failure leaves only one log line.
    EXPECT_EQ(TaskWaiter::wait(device.keys->loadFromKeychain()), key);
    EXPECT_EQ(log.count("[SYNC_KEY] _claimDeviceSlot soft-fail: backend error (HTTP 404): no such function"), 1);
}

TEST_F(SyncMasterKeyTest, ForgettingLocksTheDeviceAndTheEngine) {
    KeyDevice device(server, "alice", "token-1", "machine-1");
    // Puts a key straight into the settings, which is enough for a claim and needs neither a
    // passphrase nor a wrapped key on the backend.
    awaitTask(device.settings->setSyncMasterKey(QString::fromLatin1(testMasterKey().toBase64())));
    TaskWaiter::wait(device.keys->ensureDeviceClaimed());
    EXPECT_EQ(server.rowsOf("alice", "sync_devices").size(), 1);
    TaskWaiter::wait(device.keys->forgetLocalKey());
    EXPECT_EQ(TaskWaiter::wait(device.keys->loadFromKeychain()), std::nullopt);
    // The engine shares this device's key service, so forgetting the key there locks it too.
    // syncNow reports this in its result and does not throw.
    SyncService engine(device.device.t.db(), *device.keys, *device.device.client);
    EXPECT_EQ(TaskWaiter::wait(engine.syncNow()).error, "sync locked: master key unavailable");
    // Without a local key start-up claims nothing.
    server.clearRequests();
    TaskWaiter::wait(device.keys->ensureDeviceClaimed());
    EXPECT_EQ(server.count("POST", "/rpc/claim_sync_device"), 0);
}

TEST_F(SyncMasterKeyTest, ReleasingAnswersTrueOnlyForABooleanTrue) {
    KeyDevice device(server, "alice", "token-1", "machine-1");
    awaitTask(device.settings->setSyncMasterKey(QString::fromLatin1(testMasterKey().toBase64())));
    TaskWaiter::wait(device.keys->ensureDeviceClaimed());
    const QString id = device.deviceId();
    EXPECT_TRUE(TaskWaiter::wait(device.keys->releaseDeviceSlot(id)));
    // The slot was released by the call before, so a repeat is answered with false and not with an
    // error.
    EXPECT_FALSE(TaskWaiter::wait(device.keys->releaseDeviceSlot(id)));
    // Every request now gets the JSON string "true" with status 200. Neither the success status
    // nor the wording may count as a release.
    server.setInterceptor([](const LoopbackHttpServer::Request&) {
        return std::optional(LoopbackHttpServer::Response::json(200, R"("true")"));
    });
    EXPECT_FALSE(TaskWaiter::wait(device.keys->releaseDeviceSlot(id)));
}

TEST_F(SyncMasterKeyTest, AMalformedDeviceRowEmptiesTheListAndIsLogged) {
    KeyDevice device(server, "alice", "token-1", "machine-1");
    // PostgreSQL holds no such row: the damage is in the answer.
    server.setInterceptor([](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Response> {
        // Other requests pass through. The replaced answer is well-formed JSON with status 200, so
        // the failure comes from reading the row, where first_seen is not a date.
        if (r.method != "GET" || !r.path().endsWith("/sync_devices")) return std::nullopt;
        return LoopbackHttpServer::Response::json(
            200, R"([{"user_id":"alice","device_id":"d1","first_seen":"bad","last_seen":"2026-01-01T00:00:00Z"}])");
    });
    LogCapture log;
    // One unreadable row costs the whole list, and the caller sees the same empty result as after
    // a failed request.
    EXPECT_TRUE(TaskWaiter::wait(device.keys->listDeviceSlots()).isEmpty());
    EXPECT_EQ(log.count("[SYNC_KEY] listDeviceSlots failed:"), 1);
}

}  // namespace
}  // namespace quillora::test
