#pragma once

#include <QString>
#include <QUrl>

#include "core/services/cloud/supabase_config.h"
#include "core/services/settings/machine_bound_settings.h"

namespace quillora {

// Where the hosted backend lives and its publishable project key: the settings rows
// "backend_url" and "backend_anon_key" (machine-bound), read at start-up with the other
// hosts; the address follows the rule of every endpoint row (SecureAddress). Absent
// rows, or the template values of an unconfigured build, leave the account and sync inert.
struct BackendConfig {
    static inline const QString& urlKey = MachineBoundSettings::backendUrl;
    static inline const QString& anonKeyKey = MachineBoundSettings::backendAnonKey;

    QUrl url;
    QString anonKey;

    bool isConfigured() const {
        return url.isValid() && !url.host().isEmpty() && SupabaseConfig::isConfigured(url.toString(), anonKey);
    }
};

}  // namespace quillora
