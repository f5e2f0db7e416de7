/*
 * Builds a whole installation for sync tests and dumps its synced tables as text, so that two
 * installations can be compared. The constructor registers the user with the server, then creates
 * settings, backend client, key service and sync engine in that order, because the later ones are
 * handed the earlier ones. Settings and the backend client get callbacks that read this object's
 * members when they run.
 */
#include "sync_test_client.h"

#include "core/services/security/device_crypto_service.h"
#include "core/services/security/device_secret_store.h"

namespace quillora::test {

SyncTestClient::SyncTestClient(LoopbackBackendServer& server, const QString& user, const QString& userToken,
                               const QString& machine)
    : userId(user), token(userToken), machineId(machine) {
    server.addUser(token, userId);
    settings = std::make_unique<SettingsService>(
        [this]() -> QCoro::Task<std::shared_ptr<DeviceCryptoService>> {
            // Built from this client's own storage, preferences and directory, so two clients in
            // one test do not share a device secret.
            DeviceSecretStore store(secureStorage, preferences, dir.filePath(QStringLiteral("device_secret")));
            co_return DeviceCryptoService::fromSecret(co_await store.loadOrCreate());
        },
        [this] { return machineId; });
    awaitTask(settings->initWithDatabase(t.db()));
    // The installation's id exists from its first start; these clients start later in life.
    awaitTask(t.db().setSetting(QStringLiteral("premium_desktop_device_id"), QStringLiteral("device-") + machine));
    client = std::make_unique<BackendClient>(BackendConfig{server.baseUrl(), LoopbackBackendServer::anonKey},
                                             [this]() -> std::optional<BackendSession> {
                                                 // The flag is read when the callback runs, so a test
                                                 // can change signedIn without rebuilding the client.
                                                 if (!signedIn) return std::nullopt;
                                                 return BackendSession{userId, token};
                                             });
    client->setTimeout(std::chrono::seconds(10));
    keys = std::make_unique<SyncMasterKeyService>(*settings, *client);
    service = std::make_unique<SyncService>(t.db(), *keys, *client);
    awaitTask(t.db().initSystemProjects());
}

QStringList SyncTestClient::records() {
    return t.sync([](const SqlConnection& c) {
        QStringList lines;
        // System projects are left out because the constructor seeds them on each client.
        const QList<std::pair<const char*, const char*>> queries{
            {"project", "SELECT id, name, color, sort_order, updated_at FROM projects WHERE is_system = 0"},
            {"tag", "SELECT id, name, color, updated_at FROM tags"},
            {"note", "SELECT id, title, transcript_raw, project_id, trashed_at, is_pinned, recorded_at, updated_at FROM notes"},
            {"link", "SELECT note_id, tag_id, created_at FROM note_tags"},
            {"task", "SELECT id, note_id, title, is_completed, completed_at, updated_at FROM tasks"},
        };
        for (const auto& [kind, sql] : queries)
            c.query(QString::fromLatin1(sql), {}, [&](const Statement& st) {
                QStringList values{QString::fromLatin1(kind)};
                for (int i = 0; i < st.columnCount(); ++i) {
                    const SqlValue v = st.column(i);
                    // NULL is spelled out, which keeps it apart from an empty string.
                    values << (isNull(v) ? QStringLiteral("null") : fromSql<QString>(v));
                }
                lines << values.join(QLatin1Char('|'));
            });
        // The queries have no ORDER BY; sorting makes lists from two clients comparable.
        lines.sort();
        return lines;
    });
}

}  // namespace quillora::test
