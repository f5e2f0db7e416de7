/*
 * Wraps one SQLite handle: it opens the file, runs SQL with bound values, builds inserts and
 * updates from partial rows, and groups work in transactions. Row writes go through
 * executeReused(), which takes a prepared statement out of reused_, runs it and puts it back, so a
 * loop parses its SQL once. SQLite errors become DatabaseException with the message and code read
 * from the handle.
 */
#include "core/database/sql_connection.h"

#include <sqlite3.h>

#include "core/database/database_exception.h"

namespace quillora {

SqlConnection::~SqlConnection() { close(); }

SqlConnection::SqlConnection(SqlConnection&& other) noexcept : db_(other.db_), reused_(std::move(other.reused_)) {
    // The source must give up the handle, or its destructor would close the connection now owned
    // here.
    other.db_ = nullptr;
    other.reused_.clear();
}

SqlConnection& SqlConnection::operator=(SqlConnection&& other) noexcept {
    if (this != &other) {
        close();
        db_ = other.db_;
        reused_ = std::move(other.reused_);
        other.db_ = nullptr;
        other.reused_.clear();
    }
    return *this;
}

SqlConnection SqlConnection::open(const QString& path) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed;
        // it is null only when SQLite could not allocate one.
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        throw DatabaseException(QStringLiteral("Cannot open the database: %1").arg(message), code);
    }
    // Calls now return detailed codes, for example 1555 for a primary-key conflict instead of the
    // general 19.
    sqlite3_extended_result_codes(db, 1);
    return SqlConnection(db);
}

void SqlConnection::close() {
    // Kept statements go first: sqlite3_close_v2 leaves a connection alive until its last
    // statement is finalized.
    reused_.clear();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

int SqlConnection::execute(const QString& sql, const QList<SqlValue>& args) const {
    Statement st = prepare(sql);
    st.bindAll(args);
    return st.execute();
}

void SqlConnection::executeScript(const QString& sql) const {
    char* error = nullptr;
    // Stops at the first failing statement; outside a transaction, those before it stay in effect.
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(error);
        throw DatabaseException(message, sqlite3_extended_errcode(db_));
    }
}

void SqlConnection::query(const QString& sql, const QList<SqlValue>& args,
                          const std::function<void(const Statement&)>& onRow) const {
    Statement st = prepare(sql);
    st.bindAll(args);
    while (st.step()) onRow(st);
}

std::optional<SqlValue> SqlConnection::scalar(const QString& sql, const QList<SqlValue>& args) const {
    Statement st = prepare(sql);
    st.bindAll(args);
    // No row gives nullopt, while a row holding NULL gives a value that is null, so has_value()
    // tests for the row.
    if (!st.step()) return std::nullopt;
    return st.column(0);
}

Statement SqlConnection::takeReused(const QString& sql) const {
    const auto kept = reused_.find(sql);
    if (kept == reused_.end()) return prepare(sql);
    Statement statement = std::move(kept->second);
    reused_.erase(kept);
    return statement;
}

void SqlConnection::keepReused(Statement statement) const {
    // The statements of a batch's loop are few; the bound only guards against a caller
    // that builds its SQL per call. A full set makes room for the newest statement, so
    // that the one a running loop uses stays prepared whatever ran before it.
    constexpr std::size_t mostKept = 32;
    // scalarReused() stops after one row, and a statement left in the middle of its run would keep
    // its read lock.
    statement.reset();
    const QString sql = statement.sql();
    // The map is ordered by SQL text, so the entry dropped is the first in that order, not the
    // oldest.
    if (reused_.size() >= mostKept && !reused_.contains(sql)) reused_.erase(reused_.begin());
    // If a nested call has already put back the same SQL, emplace keeps that one and this
    // statement is discarded.
    reused_.emplace(sql, std::move(statement));
}

int SqlConnection::executeReused(const QString& sql, const QList<SqlValue>& args) const {
    Statement st = takeReused(sql);
    st.bindAll(args);
    // When this throws, the statement is not put back, and the next call prepares a new one.
    const int changed = st.execute();
    keepReused(std::move(st));
    return changed;
}

std::optional<SqlValue> SqlConnection::scalarReused(const QString& sql, const QList<SqlValue>& args) const {
    Statement st = takeReused(sql);
    st.bindAll(args);
    std::optional<SqlValue> value;
    if (st.step()) value = st.column(0);
    keepReused(std::move(st));
    return value;
}

void SqlConnection::insertColumns(const TableSchema& table, const ColumnMap& columns, InsertMode mode) const {
    table.requireValid(columns, true);
    QStringList names;
    QStringList marks;
    QList<SqlValue> args;
    for (const auto& [name, value] : columns) {
        names << quoteIdentifier(name);
        marks << QStringLiteral("?");
        args << value;
    }
    QString sql = mode == InsertMode::orIgnore ? QStringLiteral("INSERT OR IGNORE INTO ") : QStringLiteral("INSERT INTO ");
    sql += quoteIdentifier(table.name());
    sql += names.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                           : QStringLiteral(" (%1) VALUES (%2)").arg(names.join(", "), marks.join(", "));
    // With key id and columns id and title, a conflict sets title alone from the incoming row;
    // columns not given keep their stored values. With id alone there is nothing to set, and an
    // empty SET is not valid SQL, hence NOTHING.
    if (mode == InsertMode::upsert) {
        QStringList keys;
        for (const auto& k : table.primaryKey()) keys << quoteIdentifier(k);
        QStringList sets;
        for (const auto& [name, value] : columns)
            if (!table.primaryKey().contains(name))
                sets << QStringLiteral("%1 = \"excluded\".%1").arg(quoteIdentifier(name));
        sql += QStringLiteral(" ON CONFLICT (%1) DO ").arg(keys.join(", "));
        sql += sets.isEmpty() ? QStringLiteral("NOTHING") : QStringLiteral("UPDATE SET ") + sets.join(", ");
    }
    // A partial row's SQL depends only on which columns it holds: rows written in a loop
    // share one prepared statement instead of parsing it per row.
    executeReused(sql, args);
}

int SqlConnection::updateColumns(const TableSchema& table, const ColumnMap& columns, const QString& where,
                                 const QList<SqlValue>& whereArgs) const {
    table.requireValid(columns, false);
    if (columns.isEmpty()) return 0;
    QStringList sets;
    QList<SqlValue> args;
    for (const auto& [name, value] : columns) {
        sets << quoteIdentifier(name) + QStringLiteral(" = ?");
        args << value;
    }
    // Marks are bound from left to right, so the condition's values must follow those of SET.
    args << whereArgs;
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(quoteIdentifier(table.name()), sets.join(", "));
    // An empty condition updates every row of the table.
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    // As for inserts: the same columns and condition, the same prepared statement.
    return executeReused(sql, args);
}

void SqlConnection::transaction(const std::function<void()>& work) const {
    // Inside another transaction the work becomes a savepoint of it: it still stands or
    // falls as a whole, and the outer transaction decides when it is committed.
    const bool nested = !sqlite3_get_autocommit(db_);
    // IMMEDIATE takes the write lock at once, so a busy file fails here and not halfway through
    // the work. Deeper levels can share the savepoint name, as SQLite picks the most recent.
    executeScript(nested ? QStringLiteral("SAVEPOINT nested_work") : QStringLiteral("BEGIN IMMEDIATE"));
    try {
        work();
    } catch (...) {
        // SQLite may have rolled back by itself after a serious error, which makes this ROLLBACK
        // fail; that failure is dropped so the caller gets the first one.
        try {
            // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE has to
            // follow.
            executeScript(nested ? QStringLiteral("ROLLBACK TO nested_work; RELEASE nested_work")
                                 : QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
    executeScript(nested ? QStringLiteral("RELEASE nested_work") : QStringLiteral("COMMIT"));
}

int SqlConnection::userVersion() const {
    const std::optional<SqlValue> version = scalar(QStringLiteral("PRAGMA user_version"));
    return version ? int(fromSql<qint64>(*version)) : 0;
}

void SqlConnection::setUserVersion(int version) const {
    executeScript(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

qint64 SqlConnection::changes() const { return sqlite3_changes64(db_); }

}  // namespace quillora
