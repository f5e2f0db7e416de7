#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace quillora {

// The contents of an archive's "metadata.json".
struct ProjectExportMetadata {
    QString version = QStringLiteral("1.0");
    QDateTime exportedAt;
    QString projectId;
    QString projectName;
    qint64 notesCount = 0;
    bool includesAudio = false;

    // Compact JSON with the six keys in this order.
    QByteArray toJson() const;
    // Every key must be present with its exact JSON type; throws ProjectArchiveException.
    static ProjectExportMetadata fromJson(const QJsonObject& json);
};

}  // namespace quillora
