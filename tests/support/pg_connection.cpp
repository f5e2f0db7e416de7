/*
 * Runs SQL over one libpq connection and turns failures into a thrown PgError. The constructor
 * connects or throws, so exec and execScript start from an open connection. Both check the
 * result's status and, on failure, build the error before clearing the result. exec sends one
 * statement and copies its rows out, while execScript sends a whole text and keeps no rows.
 */
#include "support/pg_connection.h"

#include <libpq-fe.h>
#include <vector>

namespace quillora::test {

namespace {

// A null result has no fields to read, so the message then comes from the connection and the
// SQLSTATE is empty. Call this before PQclear, which frees the strings read here.
PgError errorOf(PGconn* conn, PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString message = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)).trimmed();
    return PgError(message, QString::fromLatin1(state ? state : ""));
}

}  // namespace

PgConnection::PgConnection(const QString& connectionString) {
    conn_ = PQconnectdb(connectionString.toUtf8().constData());
    if (PQstatus(conn_) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
        // PQconnectdb hands back an object even when connecting fails. It must be finished here,
        // because the destructor does not run when a constructor throws.
        PQfinish(conn_);
        conn_ = nullptr;
        throw PgError(message, QStringLiteral("08006"));
    }
    // Drops server notices, which libpq would otherwise print to stderr.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
}

PgConnection::~PgConnection() {
    if (conn_) PQfinish(conn_);
}

PgConnection::Result PgConnection::exec(const QString& sql, const QList<Value>& params) {
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    texts.reserve(params.size());
    for (const Value& p : params) {
        // An empty optional becomes a null pointer, which libpq sends as SQL NULL; an empty string
        // stays a pointer to empty text. The bytes must live in texts until the call returns.
        texts.push_back(p ? p->toUtf8() : QByteArray());
        values.push_back(p ? texts.back().constData() : nullptr);
    }
    PGresult* result = PQexecParams(conn_, sql.toUtf8().constData(), int(values.size()), nullptr, values.data(),
                                    nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        PgError error = errorOf(conn_, result);
        PQclear(result);
        throw error;
    }
    Result out;
    for (int c = 0; c < PQnfields(result); ++c) out.columns << QString::fromUtf8(PQfname(result, c));
    for (int r = 0; r < PQntuples(result); ++r) {
        QList<Value> row;
        for (int c = 0; c < PQnfields(result); ++c)
            row << (PQgetisnull(result, r, c) ? Value() : Value(QString::fromUtf8(PQgetvalue(result, r, c))));
        out.rows << row;
    }
    // PQcmdTuples gives empty text for commands that count no rows, which toInt turns into 0.
    out.affected = QByteArray(PQcmdTuples(result)).toInt();
    PQclear(result);
    return out;
}

void PgConnection::execScript(const QString& sql) {
    // PQexec takes several statements in one text, which PQexecParams refuses. Unless the text has
    // transaction commands of its own, they run as one transaction, so a failure undoes them all.
    PGresult* result = PQexec(conn_, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        PgError error = errorOf(conn_, result);
        PQclear(result);
        throw error;
    }
    PQclear(result);
}

}  // namespace quillora::test
