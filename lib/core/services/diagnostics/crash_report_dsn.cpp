/*
 * Checks a DSN strictly and derives from it the URL that events are posted to; one failed check
 * rejects the whole text.
 */
#include "core/services/diagnostics/crash_report_dsn.h"

#include <QRegularExpression>

namespace quillora {

std::optional<CrashReportDsn> CrashReportDsn::parse(const QString& dsn) {
    const QUrl url(dsn.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) return std::nullopt;
    static const QRegularExpression key(QStringLiteral("^[0-9a-fA-F]{32}$"));
    // Allows exactly one numeric path segment: "/42" matches, "/42/" and "/a/42" do not.
    static const QRegularExpression project(QStringLiteral("^/([0-9]+)$"));
    if (!key.match(url.userName()).hasMatch()) return std::nullopt;
    const auto projectMatch = project.match(url.path());
    if (!projectMatch.hasMatch()) return std::nullopt;

    CrashReportDsn result;
    result.publicKey = url.userName();
    result.projectId = projectMatch.captured(1);
    // Built from scratch, so the user part with the key is not carried over. Project 42 gives the
    // path "/api/42/store/", and a missing port is -1, which leaves the port unset.
    QUrl store;
    store.setScheme(url.scheme());
    store.setHost(url.host());
    store.setPort(url.port());
    store.setPath(QStringLiteral("/api/%1/store/").arg(result.projectId));
    result.storeUrl = store;
    return result;
}

}  // namespace quillora
