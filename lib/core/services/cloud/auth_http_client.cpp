/*
 * Sends one JSON POST to the sign-in server and turns the outcome into a JSON object or a
 * CloudAuthException. No answer gives the kind network, a status outside 200 to 299 gives
 * rejected, and a success with an unusable body gives malformed. Texts that come from the server
 * or the network layer pass through redact() before they are thrown.
 */
#include "core/services/cloud/auth_http_client.h"

#include <QJsonDocument>
#include <QUrlQuery>

#include "core/network/http_exchange.h"
#include "core/services/cloud/cloud_auth_exception.h"

namespace quillora {

namespace {

using Kind = CloudAuthException::Kind;

// The sign-in server names its message differently by version and by error.
QString messageOf(const QByteArray& body, int status) {
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    // The first key holding a non-empty string wins, so a readable "msg" is preferred to a bare
    // "error". A body that is not a JSON object yields no values and ends at the fallback text.
    for (const char* key : {"msg", "message", "error_description", "error"}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isString() && !value.toString().isEmpty()) return value.toString().left(300);
    }
    return QStringLiteral("Sign-in failed (HTTP %1)").arg(status);
}

}  // namespace

AuthHttpClient::AuthHttpClient(BackendConfig config, QNetworkAccessManager* network)
    : config_(std::move(config)), exchange_(std::make_unique<HttpExchange>(network)) {}

// Defined here because the header only forward-declares HttpExchange, and unique_ptr needs the
// complete type to delete it.
AuthHttpClient::~AuthHttpClient() = default;

QString AuthHttpClient::redact(QString text, const QString& accessToken) const {
    // An empty value is skipped, since replacing an empty string would put the marker between all
    // characters.
    for (const QString& secret : {accessToken, config_.anonKey})
        if (!secret.isEmpty()) text.replace(secret, QStringLiteral("[REDACTED]"));
    return text;
}

QCoro::Task<QJsonObject> AuthHttpClient::post(QString path, QList<QPair<QString, QString>> query, QJsonObject body,
                                              QString accessToken) {
    QUrl url = config_.url;
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    // A backend path of "/api//" and the call "otp" give "/api/auth/v1/otp".
    url.setPath(base + QStringLiteral("/auth/v1/") + path);
    QUrlQuery params;
    for (const auto& [name, value] : query) params.addQueryItem(name, value);
    url.setQuery(params);

    QNetworkRequest request(url);
    request.setRawHeader("apikey", config_.anonKey.toUtf8());
    // Without a user's token the project key also serves as the bearer.
    request.setRawHeader("Authorization",
                         "Bearer " + (accessToken.isEmpty() ? config_.anonKey : accessToken).toUtf8());
    request.setRawHeader("Accept", "application/json");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    auto sending = exchange_->send(request, "POST", QJsonDocument(body).toJson(QJsonDocument::Compact),
                                   HttpTimeouts{timeout_, std::nullopt});
    const HttpOutcome outcome = co_await sending;
    if (outcome.kind == HttpOutcomeKind::timedOut)
        throw CloudAuthException(Kind::network, QStringLiteral("The sign-in server did not answer in time"));
    if (!outcome.answered())
        throw CloudAuthException(Kind::network, redact(QStringLiteral("Could not reach the sign-in server: ") +
                                                           outcome.errorText, accessToken));
    const QByteArray& answer = outcome.body;
    const int code = outcome.status;
    if (code < 200 || code >= 300) throw CloudAuthException(Kind::rejected, redact(messageOf(answer, code), accessToken), code);
    // A success without a body is valid and must not reach the parser, which would report it as an
    // error.
    if (answer.trimmed().isEmpty()) co_return QJsonObject();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(answer, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw CloudAuthException(Kind::malformed, QStringLiteral("The sign-in server sent an unreadable answer"));
    co_return doc.object();
}

}  // namespace quillora
