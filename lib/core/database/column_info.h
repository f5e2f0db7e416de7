#pragma once

#include <QList>
#include <QString>
#include <utility>

#include "core/database/sql_value.h"

namespace quillora {

enum class ColumnKind { text, integer, boolean, dateTime };

// The SQL default "now": whole Unix seconds, evaluated by SQLite at insert time.
#define QUILLORA_SQL_NOW "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))"

// One column of a table: its SQL name, field name, kind, nullability and default
// (SQL text, empty when it has none).
struct ColumnInfo {
    QString name;
    QString field;
    ColumnKind kind = ColumnKind::text;
    bool nullable = false;
    QString defaultSql;
    QString tableAlias;

    bool requiredOnInsert() const { return !nullable && defaultSql.isEmpty(); }
    QString sqlType() const { return kind == ColumnKind::text ? QStringLiteral("TEXT") : QStringLiteral("INTEGER"); }
    // The CHECK constraint of a boolean column, else empty.
    QString constraint() const;
    // The full column definition as it appears in CREATE TABLE and ADD COLUMN.
    QString definition() const;
};

// Column name and bound value, in column order: what an insert or update writes.
using ColumnMap = QList<std::pair<QString, SqlValue>>;

// Quotes an SQL identifier.
QString quoteIdentifier(const QString& name);

}  // namespace quillora
