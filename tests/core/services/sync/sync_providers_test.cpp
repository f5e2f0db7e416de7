/*
 * Checks which sync services the provider container hands out for a given backend configuration.
 * The fixture starts a loopback backend with its tables in PostgreSQL and overrides the database
 * and cloud session providers; both tests then supply the endpoints before their first read. One
 * test expects the offline service from both providers; the other expects the real engine and runs
 * it once to see how far the sign-in carries it.
 */
#include <gtest/gtest.h>

#include "app/providers/app_providers.h"
#include "core/services/cloud/cloud_auth_session.h"
#include "app/providers/offline_sync_service.h"
#include "core/providers/provider_container.h"
#include "app/providers/service_endpoints.h"
#include "core/services/sync/sync_master_key_service.h"
#include "core/services/sync/sync_service.h"
#include "sync_test_device.h"

namespace quillora::test {
namespace {

class SignedInSession : public CloudAuthSession {
public:
    QCoro::Task<void> initialize() override { co_return; }
    std::optional<CloudUser> currentUser() const override { return CloudUser{"alice", "alice@example.org"}; }
    // The same token is registered with the server in SetUp; with a different one the backend
    // would not know this session as alice.
    QString accessToken() const override { return QStringLiteral("token-alice"); }
    bool hasAuthStream() const override { return true; }
};

class SyncProvidersTest : public ::testing::Test {
protected:
    // The backend's tables in PostgreSQL, so the schema's own policies meet the client.
    void SetUp() override {
        QString error;
        ASSERT_TRUE(server.keepStateInPostgres(&error)) << error.toStdString();
        ASSERT_TRUE(server.listen());
        server.addUser("token-alice", "alice");
        // The deleter does nothing because the fixture's TestDatabase owns the database; a normal
        // shared_ptr would delete it a second time.
        container.overrideWithValue(appDatabaseProvider, std::shared_ptr<AppDatabase>(&t.db(), [](AppDatabase*) {}));
        container.overrideWithValue(cloudAuthServiceProvider, std::static_pointer_cast<CloudAuthSession>(
                                                                  std::make_shared<SignedInSession>()));
    }
    void TearDown() override { container.dispose(); }
    void useEndpoints(const BackendConfig& backend) {
        auto endpoints = std::make_shared<ServiceEndpoints>();
        endpoints->backend = backend;
        container.overrideWithValue(serviceEndpointsProvider, endpoints);
    }

    LoopbackBackendServer server;
    TestDatabase t;
    // Declared last, so it is destroyed before the database and the server that its overrides
    // refer to.
    ProviderContainer container;
};

TEST_F(SyncProvidersTest, WithoutABackendSyncStaysOffline) {
    useEndpoints(BackendConfig{QUrl("https://backend.example"), QString()});
    EXPECT_NE(dynamic_cast<OfflineSyncService*>(&container.read(syncServiceProvider)), nullptr);
    EXPECT_NE(dynamic_cast<OfflineSyncService*>(&container.read(syncMasterKeyServiceProvider)), nullptr);
}

TEST_F(SyncProvidersTest, AConfiguredBackendGetsTheEngineSignedInThroughTheCloudSession) {
    useEndpoints(BackendConfig{server.baseUrl(), LoopbackBackendServer::anonKey});
    auto* engine = dynamic_cast<SyncService*>(&container.read(syncServiceProvider));
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(dynamic_cast<SyncMasterKeyService*>(&container.read(syncMasterKeyServiceProvider)), nullptr);
    // No key is stored here: the run gets past the sign-in and stops at the lock.
    EXPECT_EQ(TaskWaiter::wait(engine->syncNow()).error, "sync locked: master key unavailable");
}

}  // namespace
}  // namespace quillora::test
