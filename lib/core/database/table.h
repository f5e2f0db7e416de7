#pragma once

#include "core/database/statement.h"
#include "core/database/table_schema.h"

namespace quillora {

// A typed table object: the schema of `Row`'s table, mapping of result rows to `Row`
// and validation of `Companion` partial rows.
template <class Row, class Companion>
class Table : public TableSchema {
public:
    Table() : TableSchema(Row::tableName(), Row::columnInfos(), Row::primaryKeyColumns()) {}

    // Reads the current result row; with a prefix, each column under "<prefix>.<column>".
    Row map(const Statement& st, const QString& tablePrefix = {}) const {
        return Row::fromResult(st, tablePrefix.isEmpty() ? QString() : tablePrefix + QLatin1Char('.'));
    }

    QList<ValidationFinding> validateIntegrity(const Companion& data, bool isInserting = false) const {
        return TableSchema::validateIntegrity(data.toColumns(), isInserting);
    }

    Table createAlias(const QString& alias) const { return Table(withAlias(alias)); }

private:
    explicit Table(TableSchema schema) : TableSchema(std::move(schema)) {}
};

}  // namespace quillora
