/*
 * Assembles the application's account and sync services over a temporary database and a loopback
 * backend. The constructor prepares the settings and system projects once, then restartAuth builds
 * the chain of sign-in service, backend client, key service and sync engine, each on top of the
 * earlier ones. Calling restartAuth again replaces that chain but keeps the database, settings and
 * preferences. Pointers to the four services taken before such a call are dangling after it.
 */
#include "support/signed_in_installation.h"

#include "core/services/security/device_crypto_service.h"
#include "core/services/sync/sync_account_reset.h"

namespace quillora::test {

// Without a given secret one is derived from the machine id, so installations with different ids
// differ. Passing the same preferences object to two installations makes them share it.
SignedInInstallation::SignedInInstallation(LoopbackBackendServer& backend, const QString& machine,
                                           std::shared_ptr<InMemoryPreferencesStore> prefs, const QString& secret)
    : server(backend),
      machineId(machine),
      deviceSecret(secret.isEmpty() ? QStringLiteral("device-secret-of-") + machine : secret),
      preferences(prefs ? prefs : std::make_shared<InMemoryPreferencesStore>()) {
    const QString secretText = deviceSecret;
    settings = std::make_unique<SettingsService>(
        [secretText]() -> QCoro::Task<std::shared_ptr<DeviceCryptoService>> {
            co_return DeviceCryptoService::fromSecret(secretText);
        },
        [this] { return machineId; });
    awaitTask(settings->initWithDatabase(t.db()));
    awaitTask(t.db().initSystemProjects());
    restartAuth();
}

void SignedInInstallation::restartAuth() {
    // Torn down in reverse order of construction: the engine is built on the keys and client, the
    // keys on the client, and the client's session callback holds a plain pointer to `auth`.
    engine.reset();
    keys.reset();
    client.reset();
    auth.reset();
    CloudAuthService::Dependencies deps;
    deps.config = BackendConfig{server.baseUrl(), LoopbackBackendServer::anonKey};
    deps.preferences = preferences.get();
    const QString secretText = deviceSecret;
    deps.crypto = [secretText]() -> QCoro::Task<std::shared_ptr<DeviceCryptoService>> {
        co_return DeviceCryptoService::fromSecret(secretText);
    };
    auth = std::make_unique<CloudAuthService>(std::move(deps));
    auth->setTimeout(std::chrono::seconds(5));
    CloudAuthService* session = auth.get();
    client = std::make_unique<BackendClient>(BackendConfig{server.baseUrl(), LoopbackBackendServer::anonKey},
                                             [session]() -> std::optional<BackendSession> {
                                                 const auto user = session->currentUser();
                                                 // Signed out means no session; otherwise the user
                                                 // and token are read afresh at each call.
                                                 if (!user) return std::nullopt;
                                                 return BackendSession{user->id, session->accessToken()};
                                             });
    client->setTimeout(std::chrono::seconds(5));
    keys = std::make_unique<SyncMasterKeyService>(*settings, *client);
    engine = std::make_unique<SyncService>(t.db(), *keys, *client);
    SyncMasterKeyService* keyService = keys.get();
    SyncService* syncEngine = engine.get();
    // Installed before initialize(), so it is in place for whatever the restored session leads to.
    auth->setAccountSwitchHandler([keyService, syncEngine] { return forgetSyncAccountState(*keyService, syncEngine); });
    TaskWaiter::wait(auth->initialize());
}

void SignedInInstallation::signIn(const QString& email) {
    TaskWaiter::wait(auth->sendOtpCode(email));
    const auto code = server.signIn().lastCode(email);
    // Stops with a clear error instead of reading an empty optional when no code went to this
    // address.
    if (!code) throw std::runtime_error("the loopback backend sent no code");
    TaskWaiter::wait(auth->verifyOtpCode(email, *code));
}

}  // namespace quillora::test
