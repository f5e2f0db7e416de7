#pragma once

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

#include "servers/loopback_http_server.h"

namespace quillora::test {

// The sign-in endpoints of the loopback backend ("/auth/v1/..."): one-time codes sent by
// "e-mail" (kept here for the test to read), their verification into a session, token
// renewal with rotating refresh tokens, and sign-out. Accounts are made on first use.
// Access tokens it issues are handed to `grant` (the REST side accepts them until they
// expire) and taken back through `revoke`.
class LoopbackSignIn {
public:
    using Request = LoopbackHttpServer::Request;
    using Response = LoopbackHttpServer::Response;
    using Grant = std::function<void(const QString& token, const QString& userId, const QDateTime& expiresAt)>;
    using Revoke = std::function<void(const QString& token)>;

    LoopbackSignIn(Grant grant, Revoke revoke, std::function<QDateTime()> clock);

    Response handle(const Request& request);

    // The code last sent to the address, none when none was sent.
    std::optional<QString> lastCode(const QString& email) const;
    // The PKCE challenge that came with the last request for a code.
    QString lastChallenge(const QString& email) const { return challenges_.value(email); }
    // The account id of the address (made when first asked for).
    QString userIdOf(const QString& email);
    int codesSent() const { return codesSent_; }
    int refreshes() const { return refreshes_; }

    void setCodeLifetime(int seconds) { codeLifetime_ = seconds; }
    void setAccessTokenLifetime(int seconds) { accessLifetime_ = seconds; }
    // Ends every session and refresh token of the account, as a password reset would.
    void revokeAllOf(const QString& email);

private:
    struct Code {
        QString code;
        QDateTime expiresAt;
    };
    struct Refresh {
        QString userId;
        QString email;
        QString accessToken;
    };
    Response otp(const QJsonObject& body);
    Response verify(const QJsonObject& body);
    Response refresh(const QJsonObject& body);
    Response logout(const Request& request);
    Response issue(const QString& userId, const QString& email);

    Grant grant_;
    Revoke revoke_;
    std::function<QDateTime()> clock_;
    QMap<QString, Code> codes_;
    QMap<QString, QString> challenges_;
    QMap<QString, QString> users_;          // e-mail -> id
    QMap<QString, Refresh> refreshTokens_;  // live refresh tokens
    QMap<QString, QString> accessOwners_;   // access token -> refresh token of its session
    int codeLifetime_ = 3600;
    int accessLifetime_ = 3600;
    int codesSent_ = 0;
    int refreshes_ = 0;
};

}  // namespace quillora::test
