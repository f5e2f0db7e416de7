#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <variant>

#include "core/utils/cached_utc_conversion.h"

namespace quillora {

// One value as SQLite stores it: NULL, integer, real, text or blob.
using SqlValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;

inline bool isNull(const SqlValue& value) { return std::holds_alternative<std::monostate>(value); }

// Conversions between field types and stored values. Date-times are whole Unix seconds
// (fractions are dropped on the way in), booleans 0/1 (any non-zero number reads as true).
inline SqlValue toSql(const QString& v) { return v; }
inline SqlValue toSql(qint64 v) { return v; }
inline SqlValue toSql(int v) { return qint64(v); }
inline SqlValue toSql(bool v) { return qint64(v ? 1 : 0); }
inline SqlValue toSql(double v) { return v; }
inline SqlValue toSql(const QByteArray& v) { return v; }
inline SqlValue toSql(const QDateTime& v) { return qint64(CachedUtcConversion::msecsSinceEpoch(v) / 1000); }
inline SqlValue toSql(const char* v) { return QString::fromUtf8(v); }
inline SqlValue toSql(std::nullptr_t) { return std::monostate{}; }
template <class T>
SqlValue toSql(const std::optional<T>& v) {
    return v ? toSql(*v) : SqlValue{};
}

// Reads a non-NULL stored value as the field type; the caller has checked for NULL.
template <class T>
T fromSql(const SqlValue& value);

template <>
QString fromSql<QString>(const SqlValue& value);
template <>
qint64 fromSql<qint64>(const SqlValue& value);
template <>
bool fromSql<bool>(const SqlValue& value);
template <>
QDateTime fromSql<QDateTime>(const SqlValue& value);
template <>
double fromSql<double>(const SqlValue& value);

// Text form of a stored value for diagnostics ("null" for NULL).
QString sqlValueText(const SqlValue& value);

}  // namespace quillora
