/*
 * Wires a sync engine to the loopback server with a fixed in-memory key, so several devices of one
 * user can be tested without settings or a key service.
 */
#include "sync_test_device.h"

namespace quillora::test {

QByteArray testMasterKey() {
    QByteArray key;
    // The bytes run from 200 down to 169 and are the same on each call, so devices built here hold
    // equal keys.
    for (int i = 0; i < 32; ++i) key.append(char(200 - i));
    return key;
}

SyncTestDevice::SyncTestDevice(LoopbackBackendServer& server, const QString& user, const QString& userToken)
    : userId(user), token(userToken) {
    keys.key = testMasterKey();
    server.addUser(token, userId);
    client = std::make_unique<BackendClient>(BackendConfig{server.baseUrl(), LoopbackBackendServer::anonKey},
                                             [this]() -> std::optional<BackendSession> {
                                                 if (!signedIn) return std::nullopt;
                                                 return BackendSession{userId, token};
                                             });
    client->setTimeout(std::chrono::seconds(5));
    service = std::make_unique<SyncService>(t.db(), keys, *client);
    awaitTask(t.db().initSystemProjects());
}

}  // namespace quillora::test
