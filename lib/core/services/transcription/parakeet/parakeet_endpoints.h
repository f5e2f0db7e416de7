#pragma once

#include <QMap>
#include <QString>
#include <QUrl>

#include "core/services/settings/machine_bound_settings.h"

namespace quillora {

// Where the engine's archives come from, and the digest the runtime archive must have.
// Each is a machine-bound settings row; an absent or unusable row keeps the default.
struct ParakeetEndpoints {
    static inline const QString& downloadHostKey = MachineBoundSettings::parakeetDownloadHost;
    static inline const QString& releaseOwnerKey = MachineBoundSettings::parakeetReleaseOwner;
    static inline const QString& runtimeSha256Key = MachineBoundSettings::parakeetRuntimeSha256;

    QUrl downloadHost{QStringLiteral("https://github.com")};
    QString releaseOwner{QStringLiteral("k2-fsa")};
    // Lower-case hex; empty: the platform's known digest applies.
    QString runtimeSha256;

    // host/owner/sherpa-onnx/releases/download/release/file
    QUrl archiveUrl(const QString& release, const QString& file) const;

    // The rows that hold a usable value replace the defaults: an allowed host (https, or
    // http to this machine: SecureAddress), an owner made of letters, digits, '-', '_'
    // and '.', a digest of 64 hex digits.
    static ParakeetEndpoints fromSettings(const QMap<QString, QString>& rows);
};

}  // namespace quillora
