#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "core/services/settings/settings_service.h"
#include "core/services/sync/backend_client.h"
#include "core/services/sync/sync_master_key_service.h"
#include "core/services/sync/sync_service.h"
#include "fakes/in_memory_preferences_store.h"
#include "fakes/in_memory_secure_storage.h"
#include "servers/loopback_backend_server.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

namespace quillora::test {

// One installation of the application as sync sees it: its own store, preferences,
// secure storage, sealed settings, master-key service, backend client and engine,
// signed in to the loopback backend with its own token.
class SyncTestClient {
public:
    SyncTestClient(LoopbackBackendServer& server, const QString& userId, const QString& token, const QString& machine);

    SyncReport sync() { return TaskWaiter::wait(service->syncNow()); }
    // The user's records as every device should hold them, one line per row, sorted:
    // the columns that travel, none of this device's own marks.
    QStringList records();

    TestDatabase t;
    QString userId;
    QString token;
    QString machineId;
    bool signedIn = true;
    QTemporaryDir dir;
    std::shared_ptr<InMemorySecureStorage> secureStorage = std::make_shared<InMemorySecureStorage>();
    std::shared_ptr<InMemoryPreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
    std::unique_ptr<SettingsService> settings;
    std::unique_ptr<BackendClient> client;
    std::unique_ptr<SyncMasterKeyService> keys;
    std::unique_ptr<SyncService> service;
};

}  // namespace quillora::test
