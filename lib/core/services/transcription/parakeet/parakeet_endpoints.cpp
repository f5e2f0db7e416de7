/*
 * Builds the download address of a release archive and reads its variable parts from settings
 * rows. Each row is checked on its own, so one bad value leaves its default in place without
 * affecting the others.
 */
#include "core/services/transcription/parakeet/parakeet_endpoints.h"

#include <QRegularExpression>

#include "core/network/secure_address.h"

namespace quillora {

QUrl ParakeetEndpoints::archiveUrl(const QString& release, const QString& file) const {
    // Trailing slashes of the host are cut first, so a host saved with or without one gives the
    // same address.
    QString base = downloadHost.toString();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return QUrl(base + QLatin1Char('/') + releaseOwner + QStringLiteral("/sherpa-onnx/releases/download/") + release +
                QLatin1Char('/') + file);
}

ParakeetEndpoints ParakeetEndpoints::fromSettings(const QMap<QString, QString>& rows) {
    ParakeetEndpoints endpoints;
    if (const auto host = SecureAddress::fromSetting(rows, downloadHostKey)) endpoints.downloadHost = *host;

    // The owner becomes a path segment of the address, so it may not carry '/' or "..".
    static const QRegularExpression ownerPattern(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]*$"));
    const QString owner = rows.value(releaseOwnerKey).trimmed();
    // The pattern alone lets "a..b" through, since dots may follow the first character; hence the
    // second test.
    if (ownerPattern.match(owner).hasMatch() && !owner.contains(QLatin1String(".."))) endpoints.releaseOwner = owner;

    static const QRegularExpression digestPattern(QStringLiteral("^[0-9a-fA-F]{64}$"));
    const QString digest = rows.value(runtimeSha256Key).trimmed();
    if (digestPattern.match(digest).hasMatch()) endpoints.runtimeSha256 = digest.toLower();
    return endpoints;
}

}  // namespace quillora
