#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace quillora {

// Typed reading and writing of the archive's JSON values. Readers throw
// ProjectArchiveException naming the key when a value has another JSON type.
class ArchiveJson {
public:
    // A strict UTF-8 JSON document, which must be `expected` (an object or an array).
    static QJsonValue parse(const QByteArray& bytes, const QString& member, QJsonValue::Type expected);

    static QString requireString(const QJsonObject& o, const QString& key);
    static qint64 requireInteger(const QJsonObject& o, const QString& key);
    static bool requireBool(const QJsonObject& o, const QString& key);
    static QDateTime requireDateTime(const QJsonObject& o, const QString& key);

    // Null or absent answer nothing.
    static std::optional<QString> optionalString(const QJsonObject& o, const QString& key);
    static std::optional<qint64> optionalInteger(const QJsonObject& o, const QString& key);
    static std::optional<bool> optionalBool(const QJsonObject& o, const QString& key);
    static std::optional<QDateTime> optionalDateTime(const QJsonObject& o, const QString& key);

    static QByteArray string(const std::optional<QString>& text);
    static QByteArray boolean(bool value) { return value ? QByteArrayLiteral("true") : QByteArrayLiteral("false"); }
    static QByteArray dateTime(const std::optional<QDateTime>& time);
};

}  // namespace quillora
