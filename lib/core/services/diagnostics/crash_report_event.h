#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace quillora {

enum class CrashReportLevel { debug, info, warning, error, fatal };

QString crashReportLevelText(CrashReportLevel level);

// One report of the crash-report client and its parts. Optional parts that are absent are
// left out of the JSON body.
struct CrashReportEvent {
    struct Exception {
        QString type;
        std::optional<QString> value;
        QString stackTrace;  // one frame a line
    };
    struct Message {
        QString formatted;
    };
    struct Breadcrumb {
        std::optional<QString> message;
        QString category;
        QString type = QStringLiteral("default");
        CrashReportLevel level = CrashReportLevel::info;
        QVariantMap data;
        QDateTime timestamp;  // UTC
    };
    struct User {
        QString id;
        QString email;
        QString ipAddress;
    };

    QString eventId;  // 32 lower-case hex digits
    QDateTime timestamp;
    CrashReportLevel level = CrashReportLevel::error;
    QString environment;
    QString release;
    std::optional<QList<Exception>> exceptions;
    std::optional<Message> message;
    std::optional<QList<Breadcrumb>> breadcrumbs;
    QString stackTrace;  // the capturing thread's stack, for messages
    QMap<QString, QVariantMap> contexts;
    QMap<QString, QString> tags;
    QVariantMap extra;
    QStringList fingerprint;
    std::optional<User> user;

    QJsonObject toJson() const;
};

}  // namespace quillora
