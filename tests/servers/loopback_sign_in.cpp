/*
 * Answers sign-in requests from maps held in memory. handle() picks an endpoint by path; verify()
 * and refresh() both end in issue(), which opens a session. A session is one entry in
 * refreshTokens_ and one in accessOwners_ that name each other, so whatever ends it must remove
 * both. Expiry is reckoned with the injected clock_ only, which lets the time be moved without
 * waiting.
 */
#include "servers/loopback_sign_in.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUuid>

namespace quillora::test {

namespace {

using Response = LoopbackHttpServer::Response;

Response failure(int status, const QString& code, const QString& message) {
    const QJsonObject body{{"code", status}, {"error_code", code}, {"msg", message}};
    return Response::json(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

QString randomToken(const char* prefix) {
    return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace

LoopbackSignIn::LoopbackSignIn(Grant grant, Revoke revoke, std::function<QDateTime()> clock)
    : grant_(std::move(grant)), revoke_(std::move(revoke)), clock_(std::move(clock)) {}

std::optional<QString> LoopbackSignIn::lastCode(const QString& email) const {
    // A verified code has left the map and gives none, while an expired one is still returned.
    if (!codes_.contains(email)) return std::nullopt;
    return codes_.value(email).code;
}

QString LoopbackSignIn::userIdOf(const QString& email) {
    if (!users_.contains(email)) users_.insert(email, QUuid::createUuid().toString(QUuid::WithoutBraces));
    return users_.value(email);
}

Response LoopbackSignIn::handle(const Request& request) {
    const QByteArray path = request.path();
    if (request.method != "POST") return failure(405, "method_not_allowed", "Method not allowed");
    // A body that is no JSON object becomes an empty one, so the endpoint's own field checks
    // refuse it.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (path == "/auth/v1/otp") return otp(body);
    if (path == "/auth/v1/verify") return verify(body);
    if (path == "/auth/v1/token") {
        if (!request.target.contains("grant_type=refresh_token"))
            return failure(400, "unsupported_grant_type", "Unsupported grant type");
        return refresh(body);
    }
    if (path == "/auth/v1/logout") return logout(request);
    return failure(404, "not_found", "Not found");
}

Response LoopbackSignIn::otp(const QJsonObject& body) {
    const QString email = body.value("email").toString();
    if (!email.contains('@') || email.trimmed() != email || email.startsWith('@') || email.endsWith('@'))
        return failure(400, "validation_failed", "Unable to validate email address: invalid format");
    if (!body.value("code_challenge").toString().isEmpty()) challenges_.insert(email, body.value("code_challenge").toString());
    // Drawn from 0 to 999999 and padded to six digits: 42 becomes "000042".
    const QString code = QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(1000000), 6, 10, QLatin1Char('0'));
    // Replaces an earlier code for the address, so only the newest one verifies.
    codes_.insert(email, Code{code, clock_().addSecs(codeLifetime_)});
    ++codesSent_;
    return Response::json(200, "{}");
}

Response LoopbackSignIn::verify(const QJsonObject& body) {
    const QString email = body.value("email").toString();
    if (body.value("type").toString() != "email") return failure(400, "validation_failed", "Verify requires a verification type");
    const auto it = codes_.constFind(email);
    // An unknown address, a wrong code and an expired one get the same answer. A code is already
    // expired at the exact second of expiresAt, and a wrong attempt leaves it usable.
    if (it == codes_.constEnd() || it->code != body.value("token").toString() || it->expiresAt <= clock_())
        return failure(403, "otp_expired", "Token has expired or is invalid");
    // A code serves once; the account is made only here, after the code has matched.
    codes_.remove(email);
    return issue(userIdOf(email), email);
}

Response LoopbackSignIn::issue(const QString& userId, const QString& email) {
    const QString access = randomToken("access-");
    const QString refreshToken = randomToken("refresh-");
    const QDateTime expiresAt = clock_().addSecs(accessLifetime_);
    // Both maps are filled before grant_ is called, so the session can already be renewed or
    // signed out when the token becomes known outside.
    refreshTokens_.insert(refreshToken, Refresh{userId, email, access});
    accessOwners_.insert(access, refreshToken);
    grant_(access, userId, expiresAt);
    const QJsonObject user{{"id", userId}, {"email", email}, {"aud", "authenticated"}, {"role", "authenticated"}};
    const QJsonObject answer{{"access_token", access},
                             {"token_type", "bearer"},
                             {"expires_in", accessLifetime_},
                             {"expires_at", static_cast<double>(expiresAt.toSecsSinceEpoch())},
                             {"refresh_token", refreshToken},
                             {"user", user}};
    return Response::json(200, QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

Response LoopbackSignIn::refresh(const QJsonObject& body) {
    const QString token = body.value("refresh_token").toString();
    if (!refreshTokens_.contains(token))
        return failure(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
    // Rotation: a refresh token serves once.
    const Refresh used = refreshTokens_.take(token);
    // The old access token is not passed to revoke_, so it ends by its own expiry; a logout with
    // it now gets 401.
    accessOwners_.remove(used.accessToken);
    ++refreshes_;
    return issue(used.userId, used.email);
}

Response LoopbackSignIn::logout(const Request& request) {
    const QByteArray auth = request.header("authorization");
    // Seven is the length of "Bearer ". Any other header leaves the token empty, and an empty one
    // is never a key of accessOwners_, so it ends in the 401 below.
    const QString access = auth.startsWith("Bearer ") ? QString::fromUtf8(auth.mid(7)) : QString();
    if (!accessOwners_.contains(access)) return failure(401, "bad_jwt", "invalid JWT: unable to parse or verify signature");
    // take() drops the access token's entry and yields the refresh token to remove with it.
    refreshTokens_.remove(accessOwners_.take(access));
    revoke_(access);
    return Response::json(204, {});
}

void LoopbackSignIn::revokeAllOf(const QString& email) {
    for (auto it = refreshTokens_.begin(); it != refreshTokens_.end();) {
        if (it->email == email) {
            accessOwners_.remove(it->accessToken);
            revoke_(it->accessToken);
            // The access token is read before this, as erase() destroys the entry; it returns the
            // next one, so the loop must not advance again. The account id stays.
            it = refreshTokens_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace quillora::test
