/*
 * Runs the cloud providers of a container against a loopback backend and checks which sign-in they
 * give and what a change of account does to the sync state on the device. The fixture overrides
 * the database, settings and preferences in SetUp; a test then calls useBackend before it reads
 * its first provider. The two account tests share one path: signedInAuth, holdAccountSyncState, an
 * event that ends or replaces the account, then expectAccountSyncStateForgotten. That last check
 * reads the key through the settings, and the pull position and synced marks from the database.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/database/daos/sync_dao.h"
#include "app/providers/app_providers.h"
#include "core/services/cloud/current_user_stream.h"
#include "app/providers/offline_cloud_auth.h"
#include "core/providers/provider_container.h"
#include "app/providers/service_endpoints.h"
#include "core/services/cloud/cloud_auth_service.h"
#include "core/services/security/device_crypto_service.h"
#include "core/services/settings/settings_service.h"
#include "core/services/sync/sync_master_key_service.h"
#include "fakes/in_memory_preferences_store.h"
#include "servers/loopback_backend_server.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

namespace quillora::test {
namespace {

const QString kAlice = QStringLiteral("alice@example.org");

class CloudProvidersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, but TearDown still runs, so disposing the
        // container has to work with no override set.
        QString error;
        ASSERT_TRUE(server.keepStateInPostgres(&error)) << error.toStdString();
        ASSERT_TRUE(server.listen());
        settings = std::make_shared<SettingsService>([]() -> QCoro::Task<std::shared_ptr<DeviceCryptoService>> {
            co_return DeviceCryptoService::fromSecret("providers test secret");
        });
        awaitTask(settings->initWithDatabase(t.db()));
        awaitTask(t.db().initSystemProjects());
        // The fixture owns the database as a plain member, so the shared pointer gets a deleter
        // that does nothing; a default one would delete a member object.
        container.overrideWithValue(appDatabaseProvider, std::shared_ptr<AppDatabase>(&t.db(), [](AppDatabase*) {}));
        container.overrideWithValue(settingsServiceProvider, settings);
        container.overrideWithValue(preferencesStoreProvider, std::static_pointer_cast<PreferencesStore>(preferences));
    }
    void TearDown() override { container.dispose(); }
    // Call it before the first read of a cloud provider, so that the provider is built with these
    // endpoints.
    void useBackend(const BackendConfig& backend) {
        auto endpoints = std::make_shared<ServiceEndpoints>();
        endpoints->backend = backend;
        container.overrideWithValue(serviceEndpointsProvider, endpoints);
    }
    // Signs Alice in with the code the loopback server last issued for her. It throws where a test
    // would assert, because a fatal gtest assertion cannot stand in a function that returns a
    // value.
    CloudAuthService& signedInAuth() {
        auto* auth = dynamic_cast<CloudAuthService*>(&container.read(cloudAuthServiceProvider));
        if (!auth) throw std::runtime_error("the providers did not give the real sign-in");
        TaskWaiter::wait(auth->initialize());
        TaskWaiter::wait(auth->sendOtpCode(kAlice));
        TaskWaiter::wait(auth->verifyOtpCode(kAlice, *server.signIn().lastCode(kAlice)));
        return *auth;
    }

    // What a signed-in account leaves on the device: its key, a pull position, synced marks.
    void holdAccountSyncState() {
        awaitTask(settings->setSyncMasterKey(QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=")));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        t.sync([now](const SqlConnection& c) {
            SyncDao::writeMeta(c, QStringLiteral("last_pull_at_notes"), QStringLiteral("2026-01-01T00:00:00.000Z"), now);
            SyncDao::writeMeta(c, QStringLiteral("last_sync_at"), QStringLiteral("2026-01-01T00:00:00.000Z"), now);
        });
        // Marks all projects as synced, the system ones created in SetUp among them.
        t.execute(QStringLiteral("UPDATE projects SET synced_at = updated_at"));
        // Without this check, a later count of 0 would also pass on a table that never had a
        // synced row. Being fatal in a helper, it leaves the helper alone; the calling test goes
        // on.
        ASSERT_GT(syncedProjects(), 0);
    }
    void expectAccountSyncStateForgotten() {
        EXPECT_EQ(awaitTask(settings->getSyncMasterKey()), std::nullopt);
        EXPECT_EQ(t.sync([](const SqlConnection& c) { return SyncDao::readMeta(c, QStringLiteral("last_pull_at_notes")); }),
                  std::nullopt);
        EXPECT_EQ(syncedProjects(), 0);
        // The last report is this device's history, not the account's.
        EXPECT_TRUE(t.sync([](const SqlConnection& c) { return SyncDao::readMeta(c, QStringLiteral("last_sync_at")); }));
    }
    qint64 syncedProjects() {
        return fromSql<qint64>(t.scalar(QStringLiteral("SELECT count(*) FROM projects WHERE synced_at IS NOT NULL")));
    }

    // Members are destroyed in reverse order: the container goes first, then the preferences,
    // settings, database and server. Keep the container below the database, which it holds through
    // a pointer that does not own it.
    LoopbackBackendServer server;
    TestDatabase t;
    std::shared_ptr<SettingsService> settings;
    std::shared_ptr<InMemoryPreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
    ProviderContainer container;
};

TEST_F(CloudProvidersTest, TheOfflineStandInServesOnlyABuildWithoutARealBackend) {
    // The anon key is the one the other tests use, so the placeholder address alone makes the
    // difference here.
    useBackend(BackendConfig{QUrl("https://your-project.backend.example"), LoopbackBackendServer::anonKey});
    EXPECT_NE(dynamic_cast<OfflineCloudAuth*>(&container.read(cloudAuthServiceProvider)), nullptr);
}

TEST_F(CloudProvidersTest, TheSignedInUserReachesTheStreamAndTheSyncEngine) {
    useBackend(BackendConfig{server.baseUrl(), LoopbackBackendServer::anonKey});
    CloudAuthService* auth = dynamic_cast<CloudAuthService*>(&container.read(cloudAuthServiceProvider));
    ASSERT_NE(auth, nullptr);
    TaskWaiter::wait(auth->initialize());
    CurrentUserStream& stream = container.read(currentUserProvider);
    QSignalSpy values(&stream, &CurrentUserStream::userChanged);
    // The first value comes from subscribing and is awaited before the sign-in, so that index 0 is
    // taken and the signed-in user lands at index 1.
    ASSERT_TRUE(values.wait(2000));
    TaskWaiter::wait(auth->sendOtpCode(kAlice));
    TaskWaiter::wait(auth->verifyOtpCode(kAlice, *server.signIn().lastCode(kAlice)));
    // The second value may already have come while the code was being verified. Waiting without
    // looking at the size first would then run out its 2000 ms and fail.
    ASSERT_TRUE(values.size() == 2 || values.wait(2000));
    EXPECT_EQ(values[1][0].value<std::optional<CloudUser>>()->email, kAlice);
    // The key service reaches the backend on that session.
    auto* keys = dynamic_cast<SyncMasterKeyService*>(&container.read(syncMasterKeyServiceProvider));
    ASSERT_NE(keys, nullptr);
    TaskWaiter::wait(keys->setupNewKey("correct horse battery"));
    EXPECT_EQ(server.rowsOf(auth->currentUser()->id, "encrypted_master_keys").size(), 1);
}

TEST_F(CloudProvidersTest, SigningOutForgetsTheKeyThePullPositionsAndTheSyncedMarks) {
    useBackend(BackendConfig{server.baseUrl(), LoopbackBackendServer::anonKey});
    CloudAuthService& auth = signedInAuth();
    holdAccountSyncState();
    // Here the user ends the session herself, which clears the state at once; a session ended by
    // the server leaves it in place, as the next test shows.
    TaskWaiter::wait(auth.signOut());
    expectAccountSyncStateForgotten();
}

TEST_F(CloudProvidersTest, AnotherAccountSigningInForgetsThePreviousAccountsKeyPositionsAndMarks) {
    useBackend(BackendConfig{server.baseUrl(), LoopbackBackendServer::anonKey});
    CloudAuthService& auth = signedInAuth();
    holdAccountSyncState();
    // The server ends Alice's session: signed out here, but not by her, so nothing is cleared yet.
    server.signIn().revokeAllOf(kAlice);
    TaskWaiter::wait(auth.refreshSession());
    ASSERT_EQ(auth.currentUser(), std::nullopt);
    // The key must still be there at this point, or the final check could not tell that it was
    // Bob's sign-in that removed it.
    ASSERT_NE(awaitTask(settings->getSyncMasterKey()), std::nullopt);

    const QString bob = QStringLiteral("bob@example.org");
    TaskWaiter::wait(auth.sendOtpCode(bob));
    TaskWaiter::wait(auth.verifyOtpCode(bob, *server.signIn().lastCode(bob)));
    EXPECT_EQ(auth.currentUser()->email, bob);
    expectAccountSyncStateForgotten();
}

}  // namespace
}  // namespace quillora::test
