#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

#include "core/services/cloud/cloud_user.h"

namespace quillora {

// The backend's sign-in session: the short-lived access token the REST calls carry, the
// refresh token that renews it, when the access token expires, and its user. Both tokens
// are secrets: they are only ever written sealed and never logged.
struct CloudSession {
    QString accessToken;
    QString refreshToken;
    QDateTime expiresAt;
    CloudUser user;

    // From a token answer of the sign-in server; none when a field is missing or the expiry
    // is no second a clock can show (out of range, or a lifetime that is not positive).
    // `now` anchors "expires_in" when the answer has no absolute "expires_at".
    static std::optional<CloudSession> fromTokenAnswer(const QJsonObject& answer, const QDateTime& now);
    // The stored form (the same field names as the token answer).
    QJsonObject toJson() const;
    static std::optional<CloudSession> fromJson(const QJsonObject& json);
};

}  // namespace quillora
