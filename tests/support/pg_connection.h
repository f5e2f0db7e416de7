#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

struct pg_conn;

namespace quillora::test {

// A statement PostgreSQL refused, with its SQLSTATE ("42501" for a refused right or
// policy, "23505" for a unique violation).
class PgError : public std::runtime_error {
public:
    PgError(const QString& message, const QString& sqlState)
        : std::runtime_error(message.toStdString()), sqlState_(sqlState) {}
    const QString& sqlState() const { return sqlState_; }

private:
    QString sqlState_;
};

// One libpq connection; statements run one at a time, parameters as text.
class PgConnection {
public:
    using Value = std::optional<QString>;
    struct Result {
        QStringList columns;
        QList<QList<Value>> rows;
        int affected = 0;  // rows an insert, update or delete touched
        Value value(int row = 0, int column = 0) const { return rows.value(row).value(column); }
    };

    // Throws PgError when the server cannot be reached.
    explicit PgConnection(const QString& connectionString);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    Result exec(const QString& sql, const QList<Value>& params = {});
    // Several statements in one text (a schema file); no parameters.
    void execScript(const QString& sql);

private:
    pg_conn* conn_ = nullptr;
};

}  // namespace quillora::test
