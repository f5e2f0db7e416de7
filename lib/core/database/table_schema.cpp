/*
 * Derives a table's SQL text and its checks on partial rows from one ordered list of column
 * descriptors. The constructor stamps the effective table name on its own copy of the columns, and
 * withAlias goes through it again to get a restamped copy. Findings and select lists follow
 * declaration order.
 */
#include "core/database/table_schema.h"

#include "core/database/invalid_data_exception.h"

namespace quillora {

TableSchema::TableSchema(QString name, QList<ColumnInfo> columns, QStringList primaryKey, QString alias)
    : name_(std::move(name)), columns_(std::move(columns)), primaryKey_(std::move(primaryKey)),
      alias_(std::move(alias)) {
    for (auto& c : columns_) c.tableAlias = aliasedName();
}

// The pointer leads into columns_, so it must not outlive this schema; an unknown name gives
// nullptr.
const ColumnInfo* TableSchema::column(const QString& sqlName) const {
    for (const auto& c : columns_)
        if (c.name == sqlName) return &c;
    return nullptr;
}

QString TableSchema::createStatement(const QString& tableName) const {
    QStringList parts;
    for (const auto& c : columns_) parts << c.definition();
    // The key is a clause of its own, so that several columns can form one key, as note_id and
    // tag_id do for note_tags.
    if (!primaryKey_.isEmpty()) {
        QStringList keys;
        for (const auto& k : primaryKey_) keys << quoteIdentifier(k);
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QStringLiteral(", ")));
    }
    // Passing both texts to one arg call fills the places in a single pass, so a "%1" inside a
    // column definition is left alone.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2);")
        .arg(quoteIdentifier(tableName.isEmpty() ? name_ : tableName), parts.join(QStringLiteral(", ")));
}

QList<ValidationFinding> TableSchema::validateIntegrity(const ColumnMap& data, bool isInserting) const {
    QList<ValidationFinding> findings;
    for (const auto& c : columns_) {
        // The search runs from the schema's columns to the data, so a pair whose name the schema
        // does not know produces no finding.
        const auto it = std::find_if(data.begin(), data.end(), [&](const auto& e) { return e.first == c.name; });
        if (it != data.end()) {
            if (!c.nullable && isNull(it->second))
                findings.append({c.field, QStringLiteral("%1 must not be null").arg(c.field)});
        } else if (isInserting && c.requiredOnInsert()) {
            findings.append({c.field, QStringLiteral("%1 is required for a new %2 row").arg(c.field, name_)});
        }
    }
    return findings;
}

void TableSchema::requireValid(const ColumnMap& data, bool isInserting) const {
    const auto findings = validateIntegrity(data, isInserting);
    // With several findings, the one for the column declared first is reported.
    if (!findings.isEmpty()) throw InvalidDataException(findings.first().field, findings.first().message);
}

QString TableSchema::selectColumns(const QString& prefix) const {
    QStringList parts;
    const QString table = quoteIdentifier(aliasedName());
    // For table notes and prefix "n", column id is selected from notes under the single name
    // "n.id", which is what Table::map looks up when given the same prefix.
    for (const auto& c : columns_)
        parts << table + QLatin1Char('.') + quoteIdentifier(c.name) + QStringLiteral(" AS ") +
                     quoteIdentifier(prefix + QLatin1Char('.') + c.name);
    return parts.join(QStringLiteral(", "));
}

TableSchema TableSchema::withAlias(const QString& alias) const {
    return TableSchema(name_, columns_, primaryKey_, alias);
}

}  // namespace quillora
