#pragma once

#include <QByteArray>
#include <QStringList>
#include <memory>

#include "core/services/sync/backend_client.h"
#include "core/services/sync/sync_key_source.h"
#include "core/services/sync/sync_service.h"
#include "servers/loopback_backend_server.h"
#include "support/log_capture.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

namespace quillora::test {

// A master key that is simply held (or not).
class FixedKeySource : public SyncKeySource {
public:
    std::optional<QByteArray> key;
    QCoro::Task<std::optional<QByteArray>> loadFromKeychain() override {
        auto copy = key;
        co_return copy;
    }
    // False plays a device whose registration was released on another one.
    bool slotHeld = true;
    QCoro::Task<bool> confirmDeviceSlot() override {
        const bool held = slotHeld;
        co_return held;
    }
};

QByteArray testMasterKey();

// One device of a user: its own store, backend client and sync engine, signed in to the
// loopback backend with its own token.
class SyncTestDevice {
public:
    SyncTestDevice(LoopbackBackendServer& server, const QString& userId, const QString& token);

    SyncReport sync() { return TaskWaiter::wait(service->syncNow()); }
    void signOut() { signedIn = false; }

    TestDatabase t;
    FixedKeySource keys;
    bool signedIn = true;
    QString userId;
    QString token;
    std::unique_ptr<BackendClient> client;
    std::unique_ptr<SyncService> service;
};

}  // namespace quillora::test
