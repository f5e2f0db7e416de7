#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

#include "servers/loopback_http_server.h"
#include "servers/loopback_sign_in.h"
#include "servers/loopback_table.h"

namespace quillora::test {

class PostgresBackendStore;

// An in-memory stand-in for the hosted backend's REST interface: the sync tables, the
// master-key table, the device registry and its two procedures. Like the real service it
// shows and changes only the rows of the user whose token comes with the request, keeps
// the columns an upsert does not send, keeps note-tag links unique per user, answers
// times with their offset and refuses requests without the project key or a known,
// unexpired token; its sign-in endpoints (`signIn()`) issue such tokens. Every insert and
// update of a sync table gets the backend's own change stamp, `server_updated_at`, from
// the server's clock; a value a client sends for it is ignored. A write never takes a
// record back to an older state (by its updated_at; a link by its latest change), and a
// select answers at most `maxRows()` rows, 1,000 as the hosted service does by default. With `keepStateInPostgres`
// the tables live in PostgreSQL instead, under the repository's schema, and each request
// runs as the token's user, so the schema's own policies decide (the change stamps of
// the clients' writes then come from the database's clock; `setClock` dates only the rows
// `putRaw` plants).
class LoopbackBackendServer : public QObject {
    Q_OBJECT
public:
    using Request = LoopbackHttpServer::Request;
    using Response = LoopbackHttpServer::Response;
    // Answers a request before the backend does (to inject failures); none lets it through.
    using Interceptor = std::function<std::optional<Response>(const Request&)>;

    static inline const QString anonKey = QStringLiteral("loopback-anon-key");

    explicit LoopbackBackendServer(QObject* parent = nullptr);
    ~LoopbackBackendServer() override;

    // Keeps the tables in a fresh database of the program's private PostgreSQL; false
    // with `error` saying why when none can be had.
    bool keepStateInPostgres(QString* error = nullptr);
    bool inPostgres() const { return postgres_ != nullptr; }

    bool listen() { return http_.listen(); }
    QUrl baseUrl() const { return http_.baseUrl(); }
    LoopbackHttpServer& http() { return http_; }
    const QList<Request>& requests() const { return http_.requests(); }
    void clearRequests() { http_.clearRequests(); }
    // Requests of one method whose path ends with `pathEnd` ("/sync_notes").
    int count(const QByteArray& method, const QByteArray& pathEnd) const;

    void addUser(const QString& token, const QString& userId) { tokens_.insert(token, userId); }
    // A token that the REST side refuses from `expiresAt` on (by the server's clock).
    void addSession(const QString& token, const QString& userId, const QDateTime& expiresAt);
    void revokeToken(const QString& token);
    LoopbackSignIn& signIn() { return signIn_; }
    void setInterceptor(Interceptor interceptor) { interceptor_ = std::move(interceptor); }
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    // The most rows one select answers, whatever `limit` the client asks: the hosted
    // service's default "max rows". A test may lower it to page through fewer rows.
    static constexpr int defaultMaxRows = 1000;
    void setMaxRows(int rows);
    int maxRows() const { return maxRows_; }

    // Every stored row of a table (all users), as the backend would answer it.
    QJsonArray rows(const QString& table) const;
    QJsonArray rowsOf(const QString& userId, const QString& table) const;
    // The account id the backend keeps for a user name of the test ("alice"): itself in
    // memory, a fixed uuid in PostgreSQL.
    QString accountOf(const QString& userId) const;
    // Puts a row in with no checks (another client's writing, or damage), over the row
    // with the same key. A sync-table row without a change stamp gets the server's now;
    // one that carries a stamp keeps it (a transaction that committed after later stamps
    // were handed out).
    void putRaw(const QString& table, QJsonObject row);
    // The change stamp column, and whether a table carries it.
    static inline const QString changeStamp = QStringLiteral("server_updated_at");
    static bool isSyncTable(const QString& table);

private:
    Response handle(const Request& request);
    Response select(const QString& user, const QString& table, const QList<QPair<QString, QString>>& query);
    Response write(const QString& user, const QString& table, const Request& request,
                   const QList<QPair<QString, QString>>& query);
    Response patch(const QString& user, const QString& table, const Request& request,
                   const QList<QPair<QString, QString>>& query);
    Response remove(const QString& user, const QString& table, const QList<QPair<QString, QString>>& query);
    Response rpc(const QString& user, const QString& name, const QJsonObject& params);
    QStringList keyOf(const QString& table, const QString& onConflict) const;
    QJsonObject normalised(QJsonObject row) const;
    void stamp(const QString& table, QJsonObject& row, const QString& now) const;
    QString nowText() const;
    void keepNewer(const QString& table, const QJsonObject& stored, QJsonObject& incoming) const;
    QDateTime now() const;
    // A table's store, made empty on first use.
    LoopbackTable& tableOf(const QString& table);
    const QList<QJsonObject>& storedRows(const QString& table) const;

    LoopbackHttpServer http_;
    QMap<QString, QString> tokens_;
    QMap<QString, QDateTime> expiries_;
    QMap<QString, LoopbackTable> tables_;
    Interceptor interceptor_;
    std::function<QDateTime()> clock_;
    int maxRows_ = defaultMaxRows;
    LoopbackSignIn signIn_;
    std::unique_ptr<PostgresBackendStore> postgres_;
};

}  // namespace quillora::test
