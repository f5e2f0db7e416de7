#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace quillora {

// The address of a crash-report project: "<scheme>://<public key>@<host>[:port]/<project id>",
// the public key being 32 hexadecimal digits and the project id a number.
struct CrashReportDsn {
    QString publicKey;
    QString projectId;
    QUrl storeUrl;  // where events are posted

    // Nothing for an empty or malformed DSN.
    static std::optional<CrashReportDsn> parse(const QString& dsn);
};

}  // namespace quillora
