#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/sync/backend_config.h"
#include "core/services/sync/backend_session.h"

class QNetworkAccessManager;

namespace quillora {

class HttpExchange;

// One read of a backend table: the named columns, an optional "column > value" filter
// and an optional order by one column (nulls last), then by `thenBy` (ascending). The
// backend answers at most its own row limit (1,000 on the hosted service), fewer when
// `limit` asks for fewer. `after` continues an ascending order after a row: one value per
// order column (orderBy, then thenBy), sent as a keyset filter, so that a page starts
// right after the last row of the one before even when rows change in between.
struct BackendSelect {
    QString table;
    QString columns;
    std::optional<QPair<QString, QString>> greaterThan;
    std::optional<QString> orderBy;
    bool ascending = true;
    QStringList thenBy = {};
    QStringList after = {};
    std::optional<int> limit = std::nullopt;
};

using BackendEquals = QList<QPair<QString, QString>>;

// The REST layer of the hosted backend: table reads, inserts, upserts with a conflict
// target, updates and deletions filtered by equality, and remote procedures. Every call
// carries the project key and the current session's token; the backend shows and
// changes only that user's rows. Failures raise BackendException with a message that
// never holds the token or the key.
class BackendClient {
public:
    using SessionSource = std::function<std::optional<BackendSession>()>;

    BackendClient(BackendConfig config, SessionSource session, QNetworkAccessManager* network = nullptr);
    ~BackendClient();
    BackendClient(const BackendClient&) = delete;
    BackendClient& operator=(const BackendClient&) = delete;

    const BackendConfig& config() const { return config_; }
    std::optional<BackendSession> currentSession() const;
    // The current session, else BackendException(notSignedIn).
    BackendSession requireSession() const;

    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

    QCoro::Task<QJsonArray> select(BackendSelect query);
    // At most one row; more than one is a malformed answer.
    QCoro::Task<std::optional<QJsonObject>> selectMaybeSingle(QString table, QString columns);
    QCoro::Task<void> insert(QString table, QJsonObject row);
    // Rows whose conflict target matches are updated with the sent columns, others inserted.
    QCoro::Task<void> upsert(QString table, QJsonArray rows, QString onConflict);
    // The same with the rows already written as a JSON array.
    QCoro::Task<void> upsertBody(QString table, QByteArray rowsJson, QString onConflict);
    // Sets `values` on the rows matching every equality; matching nothing is no failure.
    QCoro::Task<void> update(QString table, QJsonObject values, BackendEquals equals);
    QCoro::Task<void> remove(QString table, BackendEquals equals);
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject params);

private:
    struct Reply {
        int status = 0;
        QByteArray body;
    };
    QCoro::Task<Reply> send(QByteArray verb, QUrl url, QByteArray body, QByteArray prefer);
    QCoro::Task<QJsonValue> decode(QByteArray body) const;
    QUrl tableUrl(const QString& table, const QList<QPair<QString, QString>>& query) const;
    QString redact(QString text, const BackendSession& session) const;

    BackendConfig config_;
    SessionSource session_;
    std::unique_ptr<HttpExchange> exchange_;
    std::chrono::milliseconds timeout_{30000};
};

}  // namespace quillora
