#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <type_traits>

#include "core/database/column_info.h"
#include "core/database/database_exception.h"
#include "core/database/statement.h"

namespace quillora {

// Column kinds and nullability as types, so one column list declares the field types
// of a row and its partial row.
namespace columns {
struct Text {
    using type = QString;
    static constexpr ColumnKind kind = ColumnKind::text;
};
struct Integer {
    using type = qint64;
    static constexpr ColumnKind kind = ColumnKind::integer;
};
struct Boolean {
    using type = bool;
    static constexpr ColumnKind kind = ColumnKind::boolean;
};
struct DateTime {
    using type = QDateTime;
    static constexpr ColumnKind kind = ColumnKind::dateTime;
};
struct NotNull {
    template <class T>
    using wrap = T;
    static constexpr bool nullable = false;
};
struct Nullable {
    template <class T>
    using wrap = std::optional<T>;
    static constexpr bool nullable = true;
};
}  // namespace columns

template <class Kind, class Null>
using FieldType = typename Null::template wrap<typename Kind::type>;

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Reads one field from the current result row; a NULL in a NOT NULL field is an error.
template <class T>
T readField(const Statement& st, const QString& key) {
    const SqlValue value = st.column(key);
    if constexpr (IsOptional<T>::value) {
        if (isNull(value)) return std::nullopt;
        return fromSql<typename T::value_type>(value);
    } else {
        if (isNull(value))
            throw DatabaseException(QStringLiteral("Unexpected NULL in the non-null column %1").arg(key));
        return fromSql<T>(value);
    }
}

// A row writes every NOT NULL column and each nullable column that holds a value.
template <class T>
void appendRowColumn(ColumnMap& out, const QString& name, const T& value) {
    if constexpr (IsOptional<T>::value) {
        if (!value) return;
    }
    out.append({name, toSql(value)});
}

inline QString fieldText(const QString& v) { return v; }
inline QString fieldText(qint64 v) { return QString::number(v); }
inline QString fieldText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString fieldText(const QDateTime& v) { return v.toString(Qt::ISODate); }
template <class T>
QString fieldText(const std::optional<T>& v) {
    return v ? fieldText(*v) : QStringLiteral("null");
}

inline QJsonValue jsonValue(const QString& v) { return v; }
inline QJsonValue jsonValue(qint64 v) { return v; }
inline QJsonValue jsonValue(bool v) { return v; }
inline QJsonValue jsonValue(const QDateTime& v) { return v.toMSecsSinceEpoch(); }
template <class T>
QJsonValue jsonValue(const std::optional<T>& v) {
    return v ? jsonValue(*v) : QJsonValue(QJsonValue::Null);
}

}  // namespace quillora
