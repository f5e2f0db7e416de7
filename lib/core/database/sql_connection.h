#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <optional>

#include "core/database/statement.h"
#include "core/database/table_schema.h"

struct sqlite3;

namespace quillora {

// How an insert treats a row whose key exists.
enum class InsertMode {
    plain,     // fail on the primary-key constraint
    upsert,    // update the given non-key columns from the incoming row ("excluded")
    orIgnore,  // keep the existing row
};

// One SQLite connection. Used by one thread at a time (the database worker); every
// method raises DatabaseException on failure.
class SqlConnection {
public:
    SqlConnection() = default;
    ~SqlConnection();
    SqlConnection(SqlConnection&& other) noexcept;
    SqlConnection& operator=(SqlConnection&& other) noexcept;
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    // Opens (creating when missing) the file at `path`; ":memory:" for a private one.
    static SqlConnection open(const QString& path);
    bool isOpen() const { return db_ != nullptr; }
    void close();
    sqlite3* handle() const { return db_; }

    Statement prepare(const QString& sql) const { return Statement(db_, sql); }
    // Runs one statement and answers the number of rows it changed.
    int execute(const QString& sql, const QList<SqlValue>& args = {}) const;
    // Runs a script of several statements without parameters.
    void executeScript(const QString& sql) const;
    // Calls `onRow` for each result row.
    void query(const QString& sql, const QList<SqlValue>& args, const std::function<void(const Statement&)>& onRow) const;
    // The first column of the first row, or nothing when there is no row.
    std::optional<SqlValue> scalar(const QString& sql, const QList<SqlValue>& args = {}) const;
    // As execute() and scalar(), for a statement that runs once per row of a large batch:
    // it stays prepared on the connection for the next call instead of being parsed anew.
    int executeReused(const QString& sql, const QList<SqlValue>& args = {}) const;
    std::optional<SqlValue> scalarReused(const QString& sql, const QList<SqlValue>& args = {}) const;

    template <class Table>
    auto select(const Table& table, const QString& sql, const QList<SqlValue>& args = {},
                const QString& prefix = {}) const {
        QList<decltype(table.map(std::declval<const Statement&>()))> rows;
        query(sql, args, [&](const Statement& st) { rows.append(table.map(st, prefix)); });
        return rows;
    }

    template <class Table>
    auto selectOne(const Table& table, const QString& sql, const QList<SqlValue>& args = {}) const {
        std::optional<decltype(table.map(std::declval<const Statement&>()))> row;
        query(sql, args, [&](const Statement& st) {
            if (!row) row = table.map(st);
        });
        return row;
    }

    // Writes a partial row after checking it; nothing runs when the check fails.
    template <class Companion>
    void insert(const TableSchema& table, const Companion& data, InsertMode mode = InsertMode::plain) const {
        insertColumns(table, data.toColumns(), mode);
    }
    // Sets the present fields on the rows matching `where`; an empty partial row runs
    // no SQL and changes nothing.
    template <class Companion>
    int update(const TableSchema& table, const Companion& data, const QString& where,
               const QList<SqlValue>& args = {}) const {
        return updateColumns(table, data.toColumns(), where, args);
    }

    void insertColumns(const TableSchema& table, const ColumnMap& columns, InsertMode mode) const;
    int updateColumns(const TableSchema& table, const ColumnMap& columns, const QString& where,
                      const QList<SqlValue>& args) const;

    // Runs `work` inside BEGIN IMMEDIATE .. COMMIT; rolls back when it throws. Called inside
    // another transaction, `work` is a savepoint that rolls back alone when it throws.
    void transaction(const std::function<void()>& work) const;

    int userVersion() const;
    void setUserVersion(int version) const;
    qint64 changes() const;

private:
    explicit SqlConnection(sqlite3* db) : db_(db) {}
    // A kept statement for `sql` (taken out while in use, so a nested call of the same
    // SQL prepares its own), or a new one; and back, reset, once it has run.
    Statement takeReused(const QString& sql) const;
    void keepReused(Statement statement) const;

    sqlite3* db_ = nullptr;
    mutable std::map<QString, Statement> reused_;
};

}  // namespace quillora
