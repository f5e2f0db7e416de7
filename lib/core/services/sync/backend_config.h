#pragma once

#include <QString>
#include <QUrl>

#include "core/services/cloud/supabase_config.h"

namespace quillora {

// Where the hosted backend lives and its publishable project key: the settings rows
// "backend_url" and "backend_anon_key", read at start-up with the other hosts. Absent
// rows, or the template values of an unconfigured build, leave the account and sync inert.
struct BackendConfig {
    static inline const QString urlKey = QStringLiteral("backend_url");
    static inline const QString anonKeyKey = QStringLiteral("backend_anon_key");

    QUrl url;
    QString anonKey;

    bool isConfigured() const {
        return url.isValid() && !url.host().isEmpty() && SupabaseConfig::isConfigured(url.toString(), anonKey);
    }
};

}  // namespace quillora
