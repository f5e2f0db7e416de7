/*
 * Plays several installations against one loopback backend, to check how they share a master key
 * and how users are kept apart. The first test follows a key from set-up on one device to unlock,
 * release and renewed unlock on another; the second sets two accounts against each other; the
 * third replays a race between two first set-ups. Each test signs its installations in before
 * using their key services, and reads results through the clients or straight from the server's
 * tables.
 */
#include <gtest/gtest.h>

#include "core/services/sync/sync_master_key_error.h"
#include "support/log_capture.h"
#include "support/signed_in_installation.h"

namespace quillora::test {
namespace {

const QString kAlice = QStringLiteral("alice@example.org");
const QString kBob = QStringLiteral("bob@example.org");
const QString kPassphrase = QStringLiteral("correct horse battery");

// Gives the key error that f throws. An f that succeeds and one that throws something else both
// give nullopt, so compare the result with a specific error; nullopt does not prove success.
std::optional<SyncMasterKeyError> keyErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const SyncMasterKeyException& e) {
        return e.error();
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

QString deviceIdOf(SignedInInstallation& device) { return awaitTask(device.settings->getDesktopDeviceId()); }

class KeyServiceAcrossInstallationsTest : public ::testing::Test {
protected:
    // The backend's tables in PostgreSQL, so the schema's own policies meet the client.
    void SetUp() override {
        QString error;
        ASSERT_TRUE(server.keepStateInPostgres(&error)) << error.toStdString();
        ASSERT_TRUE(server.listen());
    }
    LoopbackBackendServer server;
};

TEST_F(KeyServiceAcrossInstallationsTest, SetUpOnOneAndUnlockOnAnotherGiveOneKeyAndAReleasedDeviceStopsUntilUnlocked) {
    SignedInInstallation first(server, "machine-1");
    SignedInInstallation second(server, "machine-2");
    first.signIn(kAlice);
    second.signIn(kAlice);

    // Capturing starts before the set-up, so the lines checked below cover the set-up, the refused
    // unlock, the good unlock and the load from the keychain.
    LogCapture log;
    const QByteArray key = TaskWaiter::wait(first.keys->setupNewKey(kPassphrase));
    EXPECT_EQ(key.size(), 32);
    // Differs from the real passphrase in its last letter alone, so a near miss must fail like any
    // other.
    const QString wrong = QStringLiteral("correct horse batterx");
    EXPECT_EQ(keyErrorOf([&] { TaskWaiter::wait(second.keys->unlockWithPassphrase(wrong)); }),
              SyncMasterKeyError::wrongPassphrase);
    EXPECT_EQ(TaskWaiter::wait(second.keys->unlockWithPassphrase(kPassphrase)), key);
    // The unlock also stored the key on the second device, so it can be loaded without the
    // passphrase.
    EXPECT_EQ(TaskWaiter::wait(second.keys->loadFromKeychain()), key);
    for (const QString& line : log.lines) {
        EXPECT_FALSE(line.contains(kPassphrase) || line.contains(wrong)) << line.toStdString();
        EXPECT_FALSE(line.contains(QString::fromLatin1(key.toBase64()))) << line.toStdString();
    }

    // One slot from the set-up and one from the unlock; the refused attempt added none.
    QList<SyncDeviceSlot> registered = TaskWaiter::wait(first.keys->listDeviceSlots());
    ASSERT_EQ(registered.size(), 2);
    EXPECT_FALSE(TaskWaiter::wait(second.engine->syncNow()).error);

    // Released from the first device: the second stops at its next run and forgets its key.
    EXPECT_TRUE(TaskWaiter::wait(first.keys->releaseDeviceSlot(deviceIdOf(second))));
    // The text tells the two stops apart: this run finds the slot gone and drops the key, while
    // the next one already fails for want of a key.
    EXPECT_EQ(TaskWaiter::wait(second.engine->syncNow()).error, "sync locked: this device was deactivated");
    EXPECT_EQ(TaskWaiter::wait(second.keys->loadFromKeychain()), std::nullopt);
    // A start-up does not take the slot back, nor does a second run.
    TaskWaiter::wait(second.keys->ensureDeviceClaimed());
    EXPECT_EQ(TaskWaiter::wait(second.engine->syncNow()).error, "sync locked: master key unavailable");
    registered = TaskWaiter::wait(first.keys->listDeviceSlots());
    ASSERT_EQ(registered.size(), 1);
    EXPECT_EQ(registered[0].deviceId, deviceIdOf(first));
    // Only an unlock claims it again.
    TaskWaiter::wait(second.keys->unlockWithPassphrase(kPassphrase));
    // The count goes from 1 back to 2, which shows that the unlock registered the device again as
    // well as restoring its key.
    EXPECT_EQ(TaskWaiter::wait(first.keys->listDeviceSlots()).size(), 2);
    EXPECT_FALSE(TaskWaiter::wait(second.engine->syncNow()).error);
    // The releasing device itself goes on.
    EXPECT_FALSE(TaskWaiter::wait(first.engine->syncNow()).error);
}

TEST_F(KeyServiceAcrossInstallationsTest, AnotherUserSeesAndChangesNoneOfTheFirstUsersRows) {
    SignedInInstallation alice(server, "machine-1");
    SignedInInstallation bob(server, "machine-2");
    alice.signIn(kAlice);
    bob.signIn(kBob);
    TaskWaiter::wait(alice.keys->setupNewKey(kPassphrase));
    const QString aliceDevice = deviceIdOf(alice);

    EXPECT_FALSE(TaskWaiter::wait(bob.keys->hasRemoteKey()));
    // Bob enters Alice's correct passphrase and still gets noRemoteKey: her row is invisible to
    // him, so the passphrase is never tried against it.
    EXPECT_EQ(keyErrorOf([&] { TaskWaiter::wait(bob.keys->unlockWithPassphrase(kPassphrase)); }),
              SyncMasterKeyError::noRemoteKey);
    EXPECT_TRUE(TaskWaiter::wait(bob.keys->listDeviceSlots()).isEmpty());
    // Releasing a foreign slot reports false and does not throw; the count on Alice's side shows
    // that her slot is still there.
    EXPECT_FALSE(TaskWaiter::wait(bob.keys->releaseDeviceSlot(aliceDevice)));
    EXPECT_EQ(TaskWaiter::wait(alice.keys->listDeviceSlots()).size(), 1);

    // A row under Alice's id cannot be overwritten by Bob, nor written in her name.
    TaskWaiter::wait(alice.client->upsert("sync_notes", QJsonArray{QJsonObject{
        {"id", "note-1"}, {"user_id", alice.auth->currentUser()->id}, {"ciphertext", "a"}}}, "id"));
    // Tells whether the upsert went through; any exception counts as a refusal. The row keeps the
    // id note-1, so both calls collide with Alice's row and differ in the user they claim.
    const auto bobWrites = [&](const QString& userId) {
        try {
            TaskWaiter::wait(bob.client->upsert("sync_notes", QJsonArray{QJsonObject{
                {"id", "note-1"}, {"user_id", userId}, {"ciphertext", "b"}}}, "id"));
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    EXPECT_FALSE(bobWrites(bob.auth->currentUser()->id));
    EXPECT_FALSE(bobWrites(alice.auth->currentUser()->id));
    // Changing or removing it by its id reaches no row of his.
    TaskWaiter::wait(bob.client->update("sync_notes", {{"ciphertext", "b"}}, {{"id", "note-1"}}));
    TaskWaiter::wait(bob.client->remove("sync_notes", {{"id", "note-1"}}));
    // Read from the server's own table, because Bob's update and remove raise no error when they
    // match nothing, and his own select would be empty either way.
    const QJsonArray rows = server.rows("sync_notes");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject().value("ciphertext").toString(), "a");
    EXPECT_TRUE(TaskWaiter::wait(bob.client->select(BackendSelect{"sync_notes", "id", std::nullopt, std::nullopt, true}))
                    .isEmpty());
}

TEST_F(KeyServiceAcrossInstallationsTest, TheLoserOfTwoRacingFirstSetUpsIsSentToUnlock) {
    SignedInInstallation winner(server, "machine-1");
    SignedInInstallation loser(server, "machine-2");
    winner.signIn(kAlice);
    loser.signIn(kAlice);
    const QByteArray key = TaskWaiter::wait(winner.keys->setupNewKey(kPassphrase));
    // The loser looked before the winner's row was there.
    server.setInterceptor([](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Response> {
        if (r.method == "GET" && r.path().endsWith("/encrypted_master_keys")) return LoopbackHttpServer::Response::json(200, "[]");
        return std::nullopt;
    });
    EXPECT_EQ(keyErrorOf([&] { TaskWaiter::wait(loser.keys->setupNewKey("another passphrase")); }),
              SyncMasterKeyError::remoteKeyExists);
    // The losing set-up must leave no key behind, or this device would encrypt with one that no
    // other device has.
    EXPECT_EQ(TaskWaiter::wait(loser.keys->loadFromKeychain()), std::nullopt);
    // The unlock has to read the winner's row, so the empty answers must stop first.
    server.setInterceptor({});
    EXPECT_EQ(TaskWaiter::wait(loser.keys->unlockWithPassphrase(kPassphrase)), key);
}

}  // namespace
}  // namespace quillora::test
