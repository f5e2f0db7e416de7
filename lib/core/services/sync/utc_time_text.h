#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace quillora {

// The one time form sync sends and keeps as cursors: ISO-8601 in UTC with milliseconds,
// microseconds only when they are not zero, and "Z" (2026-03-01T09:15:02.123Z).
class UtcTimeText {
public:
    static QString format(const QDateTime& time);
    // With microseconds past the millisecond (QDateTime keeps only milliseconds).
    static QString format(const QDateTime& time, int microsecondsPastMilli);
    // An ISO-8601 text with or without an offset (no offset reads as UTC); none when it
    // does not parse. Digits past the millisecond are dropped.
    static std::optional<QDateTime> parse(const QString& text);
    // A JSON value that is a time text; none for null, non-text or unparsable values.
    static std::optional<QDateTime> parse(const QJsonValue& value);
    // The time as JSON text, or JSON null.
    static QJsonValue json(const std::optional<QDateTime>& time);
};

}  // namespace quillora
