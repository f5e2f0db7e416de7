#pragma once

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

namespace quillora {

class AppDatabase;

// Where the hosted backend lives and its publishable project key, read from the settings
// rows "backend_url" and "backend_anon_key". Without both the build has no backend and
// sync stays offline.
struct BackendConfig {
    static inline const QString urlKey = QStringLiteral("backend_url");
    static inline const QString anonKeyKey = QStringLiteral("backend_anon_key");

    QUrl url;
    QString anonKey;

    bool isConfigured() const { return url.isValid() && !url.host().isEmpty() && !anonKey.isEmpty(); }

    static QCoro::Task<BackendConfig> load(AppDatabase& database);
};

}  // namespace quillora
