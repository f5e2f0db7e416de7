#include "core/services/cloud/cloud_session.h"

#include <QJsonValue>
#include <cmath>

#include "core/utils/whole_number.h"

namespace quillora {

namespace {

// The last second of the year 9999: later expiries are no dates the stored session keeps.
constexpr qint64 kLatestExpiry = 253402300799;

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
    // An expiry that is no time a clock can show (a number out of range, a lifetime that
    // runs past the calendar) would make the session due for renewal at once, again and
    // again: such an answer holds no usable session.
    const qint64 nowSecs = now.toSecsSinceEpoch();
    std::optional<qint64> expiresAt;
    if (at.isDouble()) {
        expiresAt = WholeNumber::of(std::floor(at.toDouble()), 0, kLatestExpiry);
    } else if (in.isDouble()) {
        if (const auto lifetime = WholeNumber::of(std::floor(in.toDouble()), 1, kLatestExpiry - nowSecs))
            expiresAt = nowSecs + *lifetime;
    } else {
        return std::nullopt;
    }
    if (!expiresAt) return std::nullopt;
    session.expiresAt = QDateTime::fromSecsSinceEpoch(*expiresAt, Qt::UTC);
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
