/*
 * Runs SQL through a SQLite prepared statement: the constructor compiles it, bind fills the
 * parameters, step moves from row to row and column copies values out of the current row. A
 * statement that is to run again needs reset before new values are bound. SQLite failures end in
 * fail, which reads the error kept by the connection, so no other call on that connection may come
 * in between.
 */
#include "core/database/statement.h"

#include <sqlite3.h>

#include "core/database/database_exception.h"

namespace quillora {

Statement::Statement(sqlite3* db, const QString& sql) : db_(db), sql_(sql) {
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) fail(rc);
    // Text holding only blanks or comments compiles with SQLITE_OK but yields no statement.
    if (!stmt_) throw DatabaseException(QStringLiteral("Empty SQL statement"), SQLITE_MISUSE);
}

Statement::~Statement() { finalize(); }

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), sql_(std::move(other.sql_)), names_(std::move(other.names_)),
      namesBuilt_(other.namesBuilt_) {
    // Only one object may own the handle, or it would be finalized twice.
    other.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The old handle must be released before it is overwritten, and the self-assignment test
        // keeps this from destroying the statement being moved.
        finalize();
        db_ = other.db_;
        stmt_ = other.stmt_;
        sql_ = std::move(other.sql_);
        names_ = std::move(other.names_);
        namesBuilt_ = other.namesBuilt_;
        other.stmt_ = nullptr;
    }
    return *this;
}

void Statement::fail(int code) const {
    const int extended = db_ ? sqlite3_extended_errcode(db_) : code;
    const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(code));
    throw DatabaseException(message, extended);
}

void Statement::bind(int index, const SqlValue& value) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(value)) {
        rc = sqlite3_bind_null(stmt_, index);
    } else if (const auto* i = std::get_if<qint64>(&value)) {
        rc = sqlite3_bind_int64(stmt_, index, *i);
    } else if (const auto* d = std::get_if<double>(&value)) {
        rc = sqlite3_bind_double(stmt_, index, *d);
    } else if (const auto* s = std::get_if<QString>(&value)) {
        const QByteArray utf8 = s->toUtf8();
        // SQLite has to copy the bytes, since utf8 is gone at the end of this branch, before the
        // statement is stepped.
        rc = sqlite3_bind_text64(stmt_, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
    } else if (const auto* b = std::get_if<QByteArray>(&value)) {
        rc = sqlite3_bind_blob64(stmt_, index, b->constData(), sqlite3_uint64(b->size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) fail(rc);
}

void Statement::bindAll(const QList<SqlValue>& values) {
    // List positions start at 0 and parameters at 1, so values[0] goes to parameter 1.
    for (int i = 0; i < values.size(); ++i) bind(i + 1, values[i]);
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(rc);
}

int Statement::execute() {
    // Result rows are skipped unread; the count below is SQLite's figure for the last INSERT,
    // UPDATE or DELETE completed on the connection.
    while (step()) {
    }
    return sqlite3_changes(db_);
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    // sqlite3_reset keeps bound values, so they are cleared separately; a parameter not bound
    // again is then NULL.
    sqlite3_clear_bindings(stmt_);
}

void Statement::finalize() {
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

QString Statement::columnName(int index) const { return QString::fromUtf8(sqlite3_column_name(stmt_, index)); }

SqlValue Statement::column(int index) const {
    // The type is asked before the value is read, because a converting read would leave it
    // undefined.
    switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(stmt_, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt_, index);
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
        return QString::fromUtf8(text, sqlite3_column_bytes(stmt_, index));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, index));
        return QByteArray(data, sqlite3_column_bytes(stmt_, index));
    }
    default:
        return std::monostate{};
    }
}

int Statement::columnIndex(const QString& name) const {
    if (!namesBuilt_) {
        const int count = columnCount();
        // A repeated name keeps its last position: with result columns id, title, id, looking up
        // id gives 2.
        for (int i = 0; i < count; ++i) names_.insert(columnName(i), i);
        namesBuilt_ = true;
    }
    return names_.value(name, -1);
}

SqlValue Statement::column(const QString& name) const {
    const int index = columnIndex(name);
    return index < 0 ? SqlValue{} : column(index);
}

}  // namespace quillora
