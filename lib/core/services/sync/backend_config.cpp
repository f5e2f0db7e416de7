/*
 * Builds the backend configuration from the stored settings rows.
 */
#include "core/services/sync/backend_config.h"

#include "core/database/app_database.h"
#include "core/providers/service_endpoints.h"

namespace quillora {

QCoro::Task<BackendConfig> BackendConfig::load(AppDatabase& database) {
    const QMap<QString, QString> rows = co_await database.getAllSettings();
    BackendConfig config;
    // A rejected address leaves url empty, so isConfigured answers false and nothing throws here.
    if (const auto url = ServiceEndpoints::parse(rows.value(urlKey), false)) config.url = *url;
    config.anonKey = rows.value(anonKeyKey).trimmed();
    co_return config;
}

}  // namespace quillora
