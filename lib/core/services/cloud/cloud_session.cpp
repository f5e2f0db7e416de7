#include "core/services/cloud/cloud_session.h"

#include <QJsonValue>

namespace quillora {

namespace {

std::optional<CloudUser> userOf(const QJsonValue& value) {
    const QJsonObject user = value.toObject();
    const QString id = user.value(QStringLiteral("id")).toString();
    if (id.isEmpty()) return std::nullopt;
    return CloudUser{id, user.value(QStringLiteral("email")).toString()};
}

}  // namespace

std::optional<CloudSession> CloudSession::fromTokenAnswer(const QJsonObject& answer, const QDateTime& now) {
    CloudSession session;
    session.accessToken = answer.value(QStringLiteral("access_token")).toString();
    session.refreshToken = answer.value(QStringLiteral("refresh_token")).toString();
    const auto user = userOf(answer.value(QStringLiteral("user")));
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty() || !user) return std::nullopt;
    session.user = *user;
    const QJsonValue at = answer.value(QStringLiteral("expires_at"));
    const QJsonValue in = answer.value(QStringLiteral("expires_in"));
    if (at.isDouble())
        session.expiresAt = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(at.toDouble()), Qt::UTC);
    else if (in.isDouble())
        session.expiresAt = now.toUTC().addSecs(static_cast<qint64>(in.toDouble()));
    else
        return std::nullopt;
    return session;
}

QJsonObject CloudSession::toJson() const {
    return QJsonObject{{"access_token", accessToken},
                       {"refresh_token", refreshToken},
                       {"expires_at", static_cast<double>(expiresAt.toSecsSinceEpoch())},
                       {"user", QJsonObject{{"id", user.id}, {"email", user.email}}}};
}

std::optional<CloudSession> CloudSession::fromJson(const QJsonObject& json) {
    if (!json.value(QStringLiteral("expires_at")).isDouble()) return std::nullopt;
    return fromTokenAnswer(json, QDateTime::currentDateTimeUtc());
}

}  // namespace quillora
