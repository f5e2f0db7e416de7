/*
 * Builds the SQL text of a column definition, quoting the column name and limiting boolean columns
 * to 0 and 1 through a CHECK.
 */
#include "core/database/column_info.h"

namespace quillora {

QString quoteIdentifier(const QString& name) {
    QString escaped = name;
    // Doubling an inner quote keeps it part of the name: a"b becomes "a""b".
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString ColumnInfo::constraint() const {
    if (kind != ColumnKind::boolean) return {};
    return QStringLiteral("CHECK (%1 IN (0, 1))").arg(quoteIdentifier(name));
}

QString ColumnInfo::definition() const {
    QString text = quoteIdentifier(name) + QLatin1Char(' ') + sqlType() +
                   (nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
    if (!defaultSql.isEmpty()) text += QStringLiteral(" DEFAULT ") + defaultSql;
    const QString check = constraint();
    if (!check.isEmpty()) text += QLatin1Char(' ') + check;
    return text;
}

}  // namespace quillora
