/*
 * Turns table reads, writes and procedure calls into HTTP requests, and their answers into JSON or
 * a BackendException. A call builds its address with tableUrl and hands it to send, which checks
 * configuration and session, adds the headers and sorts the outcome into success or an error kind.
 * Reads and procedure calls then pass the body to decode, which parses it on a worker thread;
 * writes ignore the body. The session is asked for anew on each request, so the client keeps no
 * token between calls.
 */
#include "core/services/sync/backend_client.h"

#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoroFuture>

#include "core/network/http_exchange.h"
#include "core/services/sync/backend_exception.h"

namespace quillora {

namespace {

using Kind = BackendException::Kind;

// Percent-encodes everything but unreserved characters, so an id or a time with "+",
// "&" or "," stays one filter value.
QByteArray encodeValue(const QString& value) { return QUrl::toPercentEncoding(value); }

// Takes the first non-empty string among the keys, in this order, cut to 300 characters.
// {"message":"","msg":"row missing"} gives "row missing"; a body that is not a JSON object parses
// to an empty one and ends as, say, "HTTP 502".
QString errorTextOf(const QByteArray& body, int status) {
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    for (const char* key : {"message", "error_description", "msg", "error"}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isString() && !value.toString().isEmpty()) return value.toString().left(300);
    }
    return QStringLiteral("HTTP %1").arg(status);
}

// A value inside a logic filter ("or=(...)"): quoted, so that the delimiters of a time or
// an id (",", ".", ":", "(", ")") stay part of it.
QString quotedFilterValue(QString value) {
    // Backslashes go first; done second, this step would double the ones just added before quotes.
    // The value a"b becomes "a\"b".
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

// "Rows after (v0, v1, ...)" in the ascending order of `columns`:
// (c0 > v0) or (c0 = v0 and c1 > v1) or ...
QString keysetFilter(const QStringList& columns, const QStringList& values) {
    // Columns (time, id) with values (T, 7) give (time.gt."T",and(time.eq."T",id.gt."7")). There
    // must be a value for each column, since both lists are read by the same index; select checks
    // this before calling.
    QStringList terms;
    for (int i = 0; i < columns.size(); ++i) {
        QStringList parts;
        for (int j = 0; j < i; ++j) parts << columns[j] + QStringLiteral(".eq.") + quotedFilterValue(values[j]);
        parts << columns[i] + QStringLiteral(".gt.") + quotedFilterValue(values[i]);
        terms << (parts.size() == 1 ? parts.first() : QStringLiteral("and(") + parts.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    return QLatin1Char('(') + terms.join(QLatin1Char(',')) + QLatin1Char(')');
}

}  // namespace

BackendClient::BackendClient(BackendConfig config, SessionSource session, QNetworkAccessManager* network)
    : config_(std::move(config)), session_(std::move(session)), exchange_(std::make_unique<HttpExchange>(network)) {}

// Defined here because the header only forward-declares HttpExchange, and unique_ptr needs the
// complete type to delete it.
BackendClient::~BackendClient() = default;

// A session with an empty user id or token counts as none, so callers need not test those fields
// again.
std::optional<BackendSession> BackendClient::currentSession() const {
    if (!session_) return std::nullopt;
    auto session = session_();
    if (!session || session->userId.isEmpty() || session->accessToken.isEmpty()) return std::nullopt;
    return session;
}

BackendSession BackendClient::requireSession() const {
    auto session = currentSession();
    if (!session) throw BackendException(Kind::notSignedIn, QStringLiteral("not signed in"));
    return *session;
}

// Empty secrets are skipped because replacing an empty string would match at every position and
// fill the text with markers.
QString BackendClient::redact(QString text, const BackendSession& session) const {
    for (const QString& secret : {session.accessToken, config_.anonKey})
        if (!secret.isEmpty()) text.replace(secret, QStringLiteral("[REDACTED]"));
    return text;
}

QUrl BackendClient::tableUrl(const QString& path, const QList<QPair<QString, QString>>& query) const {
    QUrl url = config_.url;
    // Trailing slashes are dropped so that an address configured with or without one gives the
    // same path: "/base/" and "/base" both lead to "/base/rest/v1/notes".
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    url.setPath(base + QStringLiteral("/rest/v1/") + path);
    QByteArray text;
    for (const auto& [name, value] : query) {
        if (!text.isEmpty()) text += '&';
        text += encodeValue(name) + '=' + encodeValue(value);
    }
    // The pairs are already percent-encoded, and StrictMode takes them as such. Any query in the
    // configured address is replaced.
    url.setQuery(QString::fromLatin1(text), QUrl::StrictMode);
    return url;
}

// Failures, including the checks made before anything is sent, reach the caller when it awaits the
// task. A returned Reply has a 2xx status.
QCoro::Task<BackendClient::Reply> BackendClient::send(QByteArray verb, QUrl url, QByteArray body, QByteArray prefer) {
    if (!config_.isConfigured())
        throw BackendException(Kind::notConfigured, QStringLiteral("no backend is configured"));
    // Copied once before the wait, so that the token removed from error texts is the one that was
    // sent, even if the session changes meanwhile.
    const BackendSession session = requireSession();
    QNetworkRequest request(url);
    request.setRawHeader("apikey", config_.anonKey.toUtf8());
    request.setRawHeader("Authorization", "Bearer " + session.accessToken.toUtf8());
    request.setRawHeader("Accept", "application/json");
    if (!prefer.isEmpty()) request.setRawHeader("Prefer", prefer);
    // Only a GET without a body goes out without a content type; a DELETE carries one although its
    // body is empty.
    if (!body.isEmpty() || verb != "GET") request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    auto sending = exchange_->send(request, verb, body, HttpTimeouts{timeout_, std::nullopt});
    const HttpOutcome outcome = co_await sending;
    // Handled before the general no-answer case so that the message can name the limit, in whole
    // seconds: 30000 ms reads as 30, 1500 ms as 1.
    if (outcome.kind == HttpOutcomeKind::timedOut)
        throw BackendException(Kind::network, QStringLiteral("backend did not answer within %1 s")
                                                  .arg(std::chrono::duration_cast<std::chrono::seconds>(timeout_).count()));
    if (!outcome.answered())
        throw BackendException(Kind::network, redact(QStringLiteral("backend unreachable: ") + outcome.errorText, session));
    Reply result{outcome.status, outcome.body};
    if (result.status >= 200 && result.status < 300) co_return result;
    const QString text = redact(errorTextOf(result.body, result.status), session);
    // Kept apart from other HTTP errors so that callers can tell a refused session or key from a
    // failed request; both kinds carry the status.
    if (result.status == 401 || result.status == 403)
        throw BackendException(Kind::unauthorized,
                               QStringLiteral("backend refused the request (HTTP %1): %2").arg(result.status).arg(text),
                               result.status);
    throw BackendException(Kind::http, QStringLiteral("backend error (HTTP %1): %2").arg(result.status).arg(text),
                           result.status);
}

// The lambda holds its own copy of the body, so the bytes outlive the wait. A top-level array
// stays an array and anything else that parses comes back as an object, so callers must check
// which one they got.
QCoro::Task<QJsonValue> BackendClient::decode(QByteArray body) const {
    // Answers can be large (a first pull of every note): parse them off the UI loop.
    auto parsing = QtConcurrent::run([body] {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
        return std::make_pair(doc, error);
    });
    const auto [doc, error] = co_await parsing;
    if (error.error != QJsonParseError::NoError)
        throw BackendException(Kind::malformed,
                               QStringLiteral("backend answered with malformed JSON: ") + error.errorString());
    if (doc.isArray()) co_return QJsonValue(doc.array());
    co_return QJsonValue(doc.object());
}

// Ordering by "time" and then by "id" sends order=time.asc.nullslast,id.asc. Without orderBy,
// thenBy is ignored.
QCoro::Task<QJsonArray> BackendClient::select(BackendSelect query) {
    QList<QPair<QString, QString>> params{{QStringLiteral("select"), query.columns}};
    if (query.greaterThan) params.append({query.greaterThan->first, QStringLiteral("gt.") + query.greaterThan->second});
    QStringList orderColumns;
    if (query.orderBy) {
        QString order = *query.orderBy + (query.ascending ? QStringLiteral(".asc") : QStringLiteral(".desc")) +
                        QStringLiteral(".nullslast");
        orderColumns << *query.orderBy;
        for (const QString& column : query.thenBy) {
            order += QLatin1Char(',') + column + QStringLiteral(".asc");
            orderColumns << column;
        }
        params.append({QStringLiteral("order"), order});
    }
    if (!query.after.isEmpty()) {
        // The keyset filter compares with "greater than", which fits ascending order only. A
        // missing orderBy fails here too, because no order columns were collected. This is raised
        // before any request is sent.
        if (!query.ascending || query.after.size() != orderColumns.size())
            throw BackendException(Kind::malformed,
                                   QStringLiteral("a read of %1 continues after a row of another order").arg(query.table));
        params.append({QStringLiteral("or"), keysetFilter(orderColumns, query.after)});
    }
    if (query.limit) params.append({QStringLiteral("limit"), QString::number(*query.limit)});
    const QUrl url = tableUrl(query.table, params);
    auto sending = send("GET", url, {}, {});
    const Reply reply = co_await sending;
    auto decoding = decode(reply.body);
    const QJsonValue value = co_await decoding;
    if (!value.isArray())
        throw BackendException(Kind::malformed, QStringLiteral("backend answered a read of %1 without a list").arg(query.table));
    co_return value.toArray();
}

// No limit is sent, so a second row does come back and is noticed instead of being cut off
// silently.
QCoro::Task<std::optional<QJsonObject>> BackendClient::selectMaybeSingle(QString table, QString columns) {
    BackendSelect query{table, columns, std::nullopt, std::nullopt, true};
    auto reading = select(query);
    const QJsonArray rows = co_await reading;
    if (rows.isEmpty()) co_return std::nullopt;
    // A single entry that is not an object is rejected with the same error.
    if (rows.size() > 1 || !rows.first().isObject())
        throw BackendException(Kind::malformed, QStringLiteral("backend answered more than one row of %1").arg(table));
    co_return rows.first().toObject();
}

QCoro::Task<void> BackendClient::insert(QString table, QJsonObject row) {
    const QUrl url = tableUrl(table, {});
    const QByteArray body = QJsonDocument(row).toJson(QJsonDocument::Compact);
    auto sending = send("POST", url, body, "return=minimal");
    co_await sending;
}

QCoro::Task<void> BackendClient::upsert(QString table, QJsonArray rows, QString onConflict) {
    auto sending = upsertBody(std::move(table), QJsonDocument(rows).toJson(QJsonDocument::Compact), std::move(onConflict));
    co_await sending;
}

// "merge-duplicates" makes a row that meets an existing one on the conflict columns update it
// instead of failing. The bytes are sent as given, without checking that they are a JSON array.
QCoro::Task<void> BackendClient::upsertBody(QString table, QByteArray rowsJson, QString onConflict) {
    const QUrl url = tableUrl(table, {{QStringLiteral("on_conflict"), onConflict}});
    auto sending = send("POST", url, rowsJson, "resolution=merge-duplicates,return=minimal");
    co_await sending;
}

// Each equality becomes its own parameter, such as id=eq.7. Pass at least one: an empty list adds
// no filter to narrow the rows.
QCoro::Task<void> BackendClient::update(QString table, QJsonObject values, BackendEquals equals) {
    QList<QPair<QString, QString>> params;
    for (const auto& [column, value] : equals) params.append({column, QStringLiteral("eq.") + value});
    const QUrl url = tableUrl(table, params);
    const QByteArray body = QJsonDocument(values).toJson(QJsonDocument::Compact);
    auto sending = send("PATCH", url, body, "return=minimal");
    co_await sending;
}

// Builds its filter as update does, so the same need for at least one equality applies.
QCoro::Task<void> BackendClient::remove(QString table, BackendEquals equals) {
    QList<QPair<QString, QString>> params;
    for (const auto& [column, value] : equals) params.append({column, QStringLiteral("eq.") + value});
    const QUrl url = tableUrl(table, params);
    auto sending = send("DELETE", url, {}, "return=minimal");
    co_await sending;
}

// An empty answer becomes null, so a procedure that returns nothing looks the same as one that
// returns null.
QCoro::Task<QJsonValue> BackendClient::rpc(QString name, QJsonObject params) {
    const QUrl url = tableUrl(QStringLiteral("rpc/") + name, {});
    const QByteArray body = QJsonDocument(params).toJson(QJsonDocument::Compact);
    auto sending = send("POST", url, body, {});
    const Reply reply = co_await sending;
    const QByteArray trimmed = reply.body.trimmed();
    if (trimmed.isEmpty()) co_return QJsonValue(QJsonValue::Null);
    // A procedure may answer a bare scalar ("true"), which a JSON document cannot hold.
    auto decoding = decode("[" + trimmed + "]");
    const QJsonValue wrapped = co_await decoding;
    // Undoes the wrapping: "true" was parsed as [true] and gives true, while a list [1,2] was
    // parsed as [[1,2]] and comes back whole.
    co_return wrapped.toArray().first();
}

}  // namespace quillora
