#pragma once

#include <QString>
#include <memory>

#include "core/services/cloud/cloud_auth_service.h"
#include "core/services/settings/settings_service.h"
#include "core/services/sync/backend_client.h"
#include "core/services/sync/sync_master_key_service.h"
#include "core/services/sync/sync_service.h"
#include "fakes/in_memory_preferences_store.h"
#include "servers/loopback_backend_server.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

namespace quillora::test {

// One installation of the application against the loopback backend: its own preferences,
// device secret, database and settings, signed in (or not) through the real sign-in
// service, with the key service and the sync engine on that session.
class SignedInInstallation {
public:
    SignedInInstallation(LoopbackBackendServer& server, const QString& machineId,
                         std::shared_ptr<InMemoryPreferencesStore> preferences = {},
                         const QString& deviceSecret = {});

    // A new sign-in service over the same preferences, as after a restart.
    void restartAuth();
    // Asks for a code, reads it from the server and verifies it.
    void signIn(const QString& email);

    LoopbackBackendServer& server;
    QString machineId;
    QString deviceSecret;
    std::shared_ptr<InMemoryPreferencesStore> preferences;
    TestDatabase t;
    std::unique_ptr<SettingsService> settings;
    std::unique_ptr<CloudAuthService> auth;
    std::unique_ptr<BackendClient> client;
    std::unique_ptr<SyncMasterKeyService> keys;
    std::unique_ptr<SyncService> engine;
};

}  // namespace quillora::test
