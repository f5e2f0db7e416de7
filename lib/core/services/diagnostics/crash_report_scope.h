#pragma once

#include <QMap>
#include <QStringList>
#include <QVariantMap>

namespace quillora {

// What one capture adds to its event: grouping, tags and named contexts.
struct CrashReportScope {
    QStringList fingerprint;
    QMap<QString, QString> tags;
    QMap<QString, QVariantMap> contexts;
    QVariantMap extra;
};

}  // namespace quillora
