#pragma once

#include <QMap>
#include <QString>
#include <QUrl>

namespace quillora {

// Where the engine's archives come from, and the digest the runtime archive must have.
// Each is a settings row; an absent or unusable row keeps the default.
struct ParakeetEndpoints {
    static inline const QString downloadHostKey = QStringLiteral("parakeet_download_host");
    static inline const QString releaseOwnerKey = QStringLiteral("parakeet_release_owner");
    static inline const QString runtimeSha256Key = QStringLiteral("parakeet_runtime_sha256");

    QUrl downloadHost{QStringLiteral("https://github.com")};
    QString releaseOwner{QStringLiteral("k2-fsa")};
    // Lower-case hex; empty: the platform's known digest applies.
    QString runtimeSha256;

    // host/owner/sherpa-onnx/releases/download/release/file
    QUrl archiveUrl(const QString& release, const QString& file) const;

    // The rows that hold a usable value replace the defaults: an http(s) host, an owner
    // made of letters, digits, '-', '_' and '.', a digest of 64 hex digits.
    static ParakeetEndpoints fromSettings(const QMap<QString, QString>& rows);
};

}  // namespace quillora
