#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "core/database/sql_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quillora {

// A prepared statement, finalized when it goes out of scope. Errors of prepare, bind
// and step raise DatabaseException with SQLite's message and extended result code.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1, as in SQLite.
    void bind(int index, const SqlValue& value);
    void bindAll(const QList<SqlValue>& values);

    // Advances to the next result row; false once the statement is done.
    bool step();
    // Steps to the end and answers the number of rows changed.
    int execute();
    void reset();
    void finalize();

    int columnCount() const;
    QString columnName(int index) const;
    SqlValue column(int index) const;
    // The column's index in the result, or -1; built once per statement.
    int columnIndex(const QString& name) const;
    // The value under a result-column name; NULL when the result has no such column.
    SqlValue column(const QString& name) const;

    const QString& sql() const { return sql_; }

private:
    [[noreturn]] void fail(int code) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    QString sql_;
    mutable QHash<QString, int> names_;
    mutable bool namesBuilt_ = false;
};

}  // namespace quillora
