#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/database/column_info.h"

namespace quillora {

struct ValidationFinding {
    QString field;
    QString message;
};

// The untyped half of a table object: name, alias, columns in declaration order and
// primary key, the CREATE statement, and the checks a partial row passes before SQL.
class TableSchema {
public:
    TableSchema(QString name, QList<ColumnInfo> columns, QStringList primaryKey, QString alias = {});

    const QString& name() const { return name_; }
    const QString& alias() const { return alias_; }
    // The alias when one is set, else the SQL name.
    QString aliasedName() const { return alias_.isEmpty() ? name_ : alias_; }
    const QList<ColumnInfo>& columns() const { return columns_; }
    const QStringList& primaryKey() const { return primaryKey_; }
    const ColumnInfo* column(const QString& sqlName) const;

    // "CREATE TABLE IF NOT EXISTS" with every column definition and the key clause,
    // under `tableName` (the table's own name unless given).
    QString createStatement(const QString& tableName = {}) const;

    // Errors of a partial row's column map: a null for a NOT NULL column, and when
    // inserting, each column an insert must give that is missing.
    QList<ValidationFinding> validateIntegrity(const ColumnMap& data, bool isInserting = false) const;
    // Throws InvalidDataException naming the first offending field.
    void requireValid(const ColumnMap& data, bool isInserting) const;

    // Select list that names each column "<prefix>.<column>" for joined reads.
    QString selectColumns(const QString& prefix) const;

protected:
    TableSchema withAlias(const QString& alias) const;

private:
    QString name_;
    QList<ColumnInfo> columns_;
    QStringList primaryKey_;
    QString alias_;
};

}  // namespace quillora
