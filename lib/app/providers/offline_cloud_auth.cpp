/*
 * Finishes the awaited initialization after one log line, without waiting on anything.
 */
#include "app/providers/offline_cloud_auth.h"

#include "core/utils/logger.h"

namespace quillora {

QCoro::Task<void> OfflineCloudAuth::initialize() {
    Logger::print(QStringLiteral("[CLOUD_AUTH] Supabase not configured, skipping init"));
    co_return;
}

}  // namespace quillora
