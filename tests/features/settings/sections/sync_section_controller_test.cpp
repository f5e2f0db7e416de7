/*
 * Drives the sync section's controller through its steps, signedOut, setup, unlock and ready,
 * against a loopback server that keeps its state in PostgreSQL. A test makes one or two
 * installations on that server, wraps one of them in a Section and then runs the controller's
 * tasks to their end, reading the step, the report line and the messages after each. The server
 * has to listen before an installation is made, and the installation has to outlive its Section,
 * which borrows its services. Runs started in the background are not awaited by the task that
 * starts them, so the tests poll for their end.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "core/services/cloud/current_user_stream.h"
#include "features/settings/screens/active_devices_controller.h"
#include "features/settings/sections/sync_section_controller.h"
#include "l10n/l10n_delegate.h"
#include "support/signed_in_installation.h"

namespace quillora::test {
namespace {

const QString kAlice = QStringLiteral("alice@example.org");
const QString kPassphrase = QStringLiteral("twelve chars");  // exactly 12

// The section over one installation, as the settings screen shows it.
struct Section {
    // The controller gets plain pointers into the device, so the device has to be declared before
    // the section in a test and is then destroyed after it.
    explicit Section(SignedInInstallation& device) : users(*device.auth) {
        SyncSectionController::Dependencies deps;
        deps.auth = device.auth.get();
        deps.users = &users;
        deps.keys = device.keys.get();
        deps.engine = device.engine.get();
        deps.accountTileShown = true;
        TestDatabase* store = &device.t;
        // The age in the report line is measured on the installation's own clock. The lambda
        // copies the pointer, because a reference to the local variable would dangle once the
        // constructor returns.
        deps.clock = [store] { return store->now(); };
        controller = std::make_unique<SyncSectionController>(deps);
        // Attached before start(), so a message sent during the start is recorded too.
        messages = std::make_unique<QSignalSpy>(controller.get(), &SyncSectionController::message);
        // The user stream needs the event loop to deliver its first value. Waiting for it lets
        // start() begin with a known sign-in state instead of none.
        EXPECT_TRUE(QTest::qWaitFor([this] { return users.hasValue(); }, 2000));
        controller->start();
    }
    // Steps change as signals and replies arrive, so the step is polled for up to five seconds.
    // Callers assert the result, since what follows depends on the step.
    bool reaches(const QString& step) {
        return QTest::qWaitFor([&] { return controller->step() == step; }, 5000);
    }
    // A set-up or unlock starts a run nobody awaits: it ends before the services go.
    ~Section() { EXPECT_TRUE(QTest::qWaitFor([this] { return !controller->syncing(); }, 8000)); }
    // The message signal carries its text as the first argument and its kind, such as "success" or
    // "warning", as the second. Without a message both helpers return an empty string, so a
    // comparison fails instead of reading past the list.
    QString lastMessage() const { return messages->isEmpty() ? QString() : messages->last().at(0).toString(); }
    QString lastKind() const { return messages->isEmpty() ? QString() : messages->last().at(1).toString(); }

    // Declared ahead of the controller, which holds a pointer to it. Members are destroyed in
    // reverse order, so the controller goes first.
    CurrentUserStream users;
    std::unique_ptr<SyncSectionController> controller;
    std::unique_ptr<QSignalSpy> messages;
};

class SyncSectionControllerTest : public ::testing::Test {
protected:
    // The backend's tables in PostgreSQL, so the schema's own policies meet the client.
    void SetUp() override {
        QString error;
        // A fatal failure here keeps the test body from running, so no test goes on against a
        // server that has no database.
        ASSERT_TRUE(server.keepStateInPostgres(&error)) << error.toStdString();
        ASSERT_TRUE(server.listen());
    }
    LoopbackBackendServer server;
};

// Being signed out must be quiet: no automatic sync, no report line and not a single request to
// the server.
TEST_F(SyncSectionControllerTest, SignedOutShowsOnlyTheSignInStepAndStartsNoRuns) {
    SignedInInstallation device(server, "machine-1");
    Section section(device);
    ASSERT_TRUE(section.reaches("signedOut"));
    // Gives a run that was started by mistake time to reach the server before the request list is
    // checked.
    QTest::qWait(50);
    EXPECT_FALSE(device.engine->isAutoSyncActive());
    EXPECT_FALSE(section.controller->signedIn());
    EXPECT_EQ(section.controller->accountSubtitle(), "Sign in to sync your notes between devices.");
    EXPECT_EQ(section.controller->reportLine(), "");
    EXPECT_TRUE(server.requests().isEmpty());
}

// The same minimum length applies to setting up and to unlocking. Only setting up compares the
// confirmation.
TEST_F(SyncSectionControllerTest, PassphrasesUnderTwelveCharactersAreRefusedInBothModes) {
    SignedInInstallation device(server, "machine-1");
    Section section(device);
    const auto error = [&](bool setup, const QString& p, const QString& c) {
        return section.controller->passphraseError(setup, p, c).toStdString();
    };
    // 15 characters as typed but 11 once the outer spaces are trimmed, so it is refused only if
    // the length is taken after trimming.
    const QString eleven = QStringLiteral("  eleven char  ");
    for (const bool setup : {true, false}) {
        EXPECT_EQ(error(setup, eleven, eleven), "Use at least 12 characters.");
        EXPECT_EQ(error(setup, kPassphrase, kPassphrase), "");
    }
    EXPECT_EQ(error(true, kPassphrase, " " + kPassphrase + " "), "") << "the confirmation is trimmed too";
    // Also 12 characters long, so the answer is about the mismatch and not about the length.
    EXPECT_EQ(error(true, kPassphrase, "twelve charz"), "Passphrases do not match.");
    EXPECT_EQ(error(false, kPassphrase, "anything"), "") << "unlock has no confirmation";
    section.controller->setLocaleName("cs");
    EXPECT_EQ(section.controller->passphraseError(true, eleven, eleven), lookupL10n("cs").syncPassphraseTooShort());
}

// One installation goes through the whole cycle. Each part starts from the step the previous one
// left, so the blocks cannot be reordered.
TEST_F(SyncSectionControllerTest, SignInSetUpSyncLockAndUnlockWalkTheSteps) {
    SignedInInstallation device(server, "machine-1");
    Section section(device);
    ASSERT_TRUE(section.reaches("signedOut"));
    // The section already exists here, so it has to notice the sign-in by itself and move on.
    device.signIn(kAlice);
    ASSERT_TRUE(section.reaches("setup"));
    EXPECT_EQ(section.controller->accountSubtitle(), kAlice);

    TaskWaiter::wait(section.controller->_setUp(kPassphrase));
    // Read as the first message, which stays the set-up's own whatever the background run adds
    // after it.
    EXPECT_EQ(section.messages->first().at(0).toString(), "Sync enabled. Notes will start syncing in the background.");
    EXPECT_EQ(section.messages->first().at(1).toString(), "success");
    EXPECT_EQ(section.controller->step(), "ready");
    EXPECT_TRUE(device.engine->isAutoSyncActive());
    // The run started by the set-up goes on after the task has ended. Both conditions are needed:
    // before the run begins nothing is syncing either, but the line is still empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !section.controller->syncing() && !section.controller->reportLine().isEmpty(); }, 5000));
    EXPECT_TRUE(section.controller->reportLine().startsWith("synced just now")) << section.controller->reportLine().toStdString();

    // Locking takes the key off this device while the account stays set up, so the step is unlock
    // and not setup, and automatic sync stops.
    TaskWaiter::wait(section.controller->_lockDevice());
    EXPECT_EQ(section.lastMessage(), "Device locked.");
    EXPECT_EQ(section.controller->step(), "unlock");
    EXPECT_FALSE(device.engine->isAutoSyncActive());

    // As long as the real passphrase, so it passes the length rule and is refused for being wrong.
    TaskWaiter::wait(section.controller->_unlock("twelve charx"));
    EXPECT_EQ(section.lastMessage(), "Wrong passphrase.");
    EXPECT_EQ(section.lastKind(), "warning");
    EXPECT_EQ(section.controller->step(), "unlock");
    TaskWaiter::wait(section.controller->_unlock(kPassphrase));
    EXPECT_EQ(section.lastMessage(), "Device unlocked. Pulling notes\u2026");
    EXPECT_EQ(section.controller->step(), "ready");

    // A failing run says so in the line and in an orange message.
    server.setInterceptor([](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Response> {
        // Only paths ending in /sync_projects get the 500 reply. Returning nullopt hands any other
        // request to the server's normal handling.
        if (r.path().endsWith("/sync_projects")) return LoopbackHttpServer::Response::json(500, R"({"message":"disk full"})");
        return std::nullopt;
    });
    // Unlocking started a run of its own. It has to end first, so that the next call makes a new
    // run that meets the failing reply from its beginning.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !section.controller->syncing(); }, 5000));
    TaskWaiter::wait(section.controller->_runSync());
    // Both say why in the interface's language; the server's own words stay in the log.
    EXPECT_EQ(section.lastMessage(), "Sync failed: The sync server answered with an error (HTTP 500).");
    EXPECT_EQ(section.controller->reportLine(), "Last sync failed: The sync server answered with an error (HTTP 500).");
    section.controller->setLocaleName("de");
    // The line changes language without another run, because it is worded from the cause when it
    // is read. A message is worded when it is sent, so the German one below needs a new run.
    EXPECT_EQ(section.controller->reportLine(),
              "Letzte Synchronisierung fehlgeschlagen: Der Sync-Server hat mit einem Fehler geantwortet (HTTP 500).");
    TaskWaiter::wait(section.controller->_runSync());
    EXPECT_EQ(section.lastMessage(),
              "Synchronisierung fehlgeschlagen: Der Sync-Server hat mit einem Fehler geantwortet (HTTP 500).");
    EXPECT_EQ(section.lastKind(), "warning");
    section.controller->setLocaleName("en");
    // Takes the failing reply away again, so that signing out meets the server's normal behaviour.
    server.setInterceptor({});

    TaskWaiter::wait(section.controller->_signOut());
    ASSERT_TRUE(section.reaches("signedOut"));
    // Signing out also removes the key from the keychain, so nothing is left there for a later
    // sign-in to load.
    EXPECT_EQ(TaskWaiter::wait(device.keys->loadFromKeychain()), std::nullopt);
}

TEST_F(SyncSectionControllerTest, ReleasingThisDeviceOnTheDevicesScreenLeavesTheUnlockStep) {
    SignedInInstallation device(server, "machine-1");
    device.signIn(kAlice);
    Section section(device);
    ASSERT_TRUE(section.reaches("setup"));
    TaskWaiter::wait(section.controller->_setUp(kPassphrase));
    ASSERT_EQ(section.controller->step(), "ready");

    // The devices screen has a controller of its own that shares only the key service with the
    // section.
    ActiveDevicesController devices(device.keys.get(), *device.settings);
    TaskWaiter::wait(devices._load());
    // Asserted because the lines below use row 0, which must be this device.
    ASSERT_EQ(devices.rowCount(), 1);
    EXPECT_TRUE(devices.data(devices.index(0), ActiveDevicesController::ThisDeviceRole).toBool());
    EXPECT_EQ(devices.confirmBody(0),
              "This device will stop syncing immediately. You will need to unlock with the passphrase next time.");
    QSignalSpy said(&devices, &ActiveDevicesController::message);
    TaskWaiter::wait(devices._deactivate(0));
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said[0][0].toString(), "Device deactivated.");
    // The released device leaves the list at once, without another load.
    EXPECT_EQ(devices.rowCount(), 0);

    // The devices page closed: the section looks again.
    TaskWaiter::wait(section.controller->_refreshProbe());
    EXPECT_EQ(section.controller->step(), "unlock");
}

// Two installations of one account both find nothing set up, and the one that finishes second must
// not replace the first one's key.
TEST_F(SyncSectionControllerTest, ASetUpThatLostTheRaceTurnsIntoTheUnlockStep) {
    SignedInInstallation first(server, "machine-1");
    SignedInInstallation second(server, "machine-2");
    first.signIn(kAlice);
    second.signIn(kAlice);
    Section section(second);
    ASSERT_TRUE(section.reaches("setup"));
    // The key is made through the first device's service, behind the section's back. The section
    // still stands at setup when it tries.
    TaskWaiter::wait(first.keys->setupNewKey(kPassphrase));
    // Long enough to pass the length rule, so the refusal comes from the account already being set
    // up.
    TaskWaiter::wait(section.controller->_setUp("another passphrase"));
    EXPECT_EQ(section.lastMessage(),
              "Setup failed: Sync is already set up for this account. Unlock this device with your passphrase.");
    EXPECT_EQ(section.lastKind(), "warning");
    EXPECT_EQ(section.controller->step(), "unlock");
}

}  // namespace
}  // namespace quillora::test
