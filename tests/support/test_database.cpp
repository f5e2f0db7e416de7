/*
 * Gives tests a database in a temporary file, a clock they set by hand, and blocking shortcuts for
 * single statements.
 */
#include "support/test_database.h"

namespace quillora::test {

TestDatabase::TestDatabase() : now_(QDateTime::fromSecsSinceEpoch(1'750'000'000)) {
    const QString file = path();
    db_ = std::make_unique<AppDatabase>([file] { return file; });
    // Reads now_ at each call, so setNow() and advance() take effect on an open database.
    db_->setClock([this] { return now_; });
}

int TestDatabase::execute(const QString& sql, const QList<SqlValue>& args) {
    return sync([sql, args](const SqlConnection& c) { return c.execute(sql, args); });
}

SqlValue TestDatabase::scalar(const QString& sql, const QList<SqlValue>& args) {
    // No row gives a default SqlValue instead of an empty optional.
    return sync([sql, args](const SqlConnection& c) { return c.scalar(sql, args).value_or(SqlValue{}); });
}

QStringList columnNames(const SqlConnection& db, const QString& table) {
    QStringList names;
    db.query(QStringLiteral("PRAGMA table_info(%1)").arg(table), {},
             [&](const Statement& st) { names << fromSql<QString>(st.column(QStringLiteral("name"))); });
    return names;
}

}  // namespace quillora::test
