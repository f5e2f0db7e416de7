#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <optional>

#include "servers/loopback_http_server.h"
#include "servers/rest_query.h"
#include "support/pg_connection.h"

namespace quillora::test {

// The loopback backend's tables kept in PostgreSQL: each REST request becomes one
// statement run in a transaction as the role "authenticated" with the token's user as
// auth.uid(), so the schema's row-level security and procedures decide what a user sees
// and may change, as on the hosted backend. Test user names that are no uuid ("alice")
// stand for a fixed uuid derived from the name; answers name them as the test did.
class PostgresBackendStore {
public:
    using Request = LoopbackHttpServer::Request;
    using Response = LoopbackHttpServer::Response;
    using Query = QList<QPair<QString, QString>>;

    // Throws PgError when the database cannot be reached.
    explicit PostgresBackendStore(const QString& connectionString);

    Response select(const QString& user, const QString& table, const Query& query);
    Response write(const QString& user, const QString& table, const Request& request, const Query& query);
    Response patch(const QString& user, const QString& table, const Request& request, const Query& query);
    Response remove(const QString& user, const QString& table, const Query& query);
    Response rpc(const QString& user, const QString& name, const QJsonObject& params);

    // Every row of a table, all users, read past the policies.
    QJsonArray rows(const QString& table);
    QJsonArray rowsOf(const QString& user, const QString& table);
    // A row put in past the policies and the change-stamp trigger (another client's
    // writing, or damage), over the row with the same key; a sync-table row without a
    // stamp gets the server's now.
    void putRaw(const QString& table, QJsonObject row);

    // The most rows one select answers (the REST layer's "max rows").
    void setMaxRows(int rows) { maxRows_ = rows; }

    // The account id a test user stands for; the account exists from then on.
    QString accountOf(const QString& user);

private:
    struct Statement {
        QString sql;
        QList<PgConnection::Value> params;
    };
    // Runs `statement` as `user`; a refusal becomes the backend's error answer.
    Response runAs(const QString& user, const Statement& statement, int status, bool answerRows);
    // The filters of the query as SQL (" where ..."), or none when one is refused.
    std::optional<QString> where(const Query& query, QList<PgConnection::Value>& params) const;
    std::optional<QString> condition(const RestCondition& c, QList<PgConnection::Value>& params) const;
    QJsonObject withAccounts(QJsonObject row);
    QJsonValue named(QJsonValue value) const;

    PgConnection db_;
    QMap<QString, QString> accounts_;  // test name -> uuid
    QMap<QString, QString> names_;     // uuid -> test name
    int maxRows_ = 1000;
};

}  // namespace quillora::test
