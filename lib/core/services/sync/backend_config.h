#pragma once

#include <QString>
#include <QUrl>

namespace quillora {

// Where the hosted backend lives and its publishable project key: the settings rows
// "backend_url" and "backend_anon_key", read at start-up with the other hosts.
struct BackendConfig {
    static inline const QString urlKey = QStringLiteral("backend_url");
    static inline const QString anonKeyKey = QStringLiteral("backend_anon_key");

    QUrl url;
    QString anonKey;

    bool isConfigured() const { return url.isValid() && !url.host().isEmpty() && !anonKey.isEmpty(); }
};

}  // namespace quillora
