/*
 * Feeds token answers with a good or an unusable expiry to CloudSession::fromTokenAnswer at a
 * fixed time, and checks that a session comes out with the right second or not at all. Accepted
 * sessions also go through toJson and fromJson and must keep their expiry.
 */
#include <gtest/gtest.h>

#include <QJsonObject>
#include <cmath>

#include "core/services/cloud/cloud_session.h"

namespace quillora::test {
namespace {

// A fixed clock makes relative lifetimes exact: 1'750'000'000 plus 3600 is 1'750'003'600.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'750'000'000, Qt::UTC);

// The answer is complete except for its expiry and gets one of the two expiry keys, so a refusal
// can come from that value alone.
QJsonObject answerWith(const char* key, double value) {
    QJsonObject answer{{"access_token", "access"},
                       {"refresh_token", "refresh"},
                       {"user", QJsonObject{{"id", "u1"}, {"email", "a@example.com"}}}};
    answer.insert(QLatin1String(key), value);
    return answer;
}

// An expiry a clock cannot show would make the session due for renewal at once, again and
// again: the answer holds no usable session. Sound ones keep their second.
TEST(CloudSessionExpiry, AnUnusableExpiryRefusesTheAnswer) {
    struct Case {
        const char* name;
        const char* key;
        double value;
        std::optional<qint64> expiresAt;
    };
    // A lifetime counts from kNow and loses its fraction, so 3600.7 ends at the same second as
    // 3600; an absolute expiry is taken as it is, even when past. The value 2^63 is one more than
    // the largest qint64, the first that no longer fits.
    const Case cases[] = {
        {"lifetime of an hour", "expires_in", 3600, 1'750'003'600},
        {"fractional lifetime", "expires_in", 3600.7, 1'750'003'600},
        {"absolute expiry", "expires_at", 1'750'007'200, 1'750'007'200},
        {"absolute expiry already past", "expires_at", 1'600'000'000, 1'600'000'000},
        {"lifetime past any integer", "expires_in", 1e300, std::nullopt},
        {"lifetime past the calendar", "expires_in", 1e18, std::nullopt},
        {"lifetime of 2^63 s", "expires_in", 9223372036854775808.0, std::nullopt},
        {"no lifetime", "expires_in", 0, std::nullopt},
        {"negative lifetime", "expires_in", -3600, std::nullopt},
        {"infinite lifetime", "expires_in", INFINITY, std::nullopt},
        {"absolute expiry past any integer", "expires_at", 1e300, std::nullopt},
        {"absolute expiry past the calendar", "expires_at", 1e15, std::nullopt},
        {"absolute expiry before the epoch", "expires_at", -5, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto session = CloudSession::fromTokenAnswer(answerWith(c.key, c.value), kNow);
        // Fatal, because a session where none is expected would make the code below dereference an
        // empty expiresAt.
        ASSERT_EQ(session.has_value(), c.expiresAt.has_value());
        if (session) {
            EXPECT_EQ(session->expiresAt.toSecsSinceEpoch(), *c.expiresAt);
            EXPECT_EQ(CloudSession::fromJson(session->toJson())->expiresAt, session->expiresAt);
        }
    }
}

}  // namespace
}  // namespace quillora::test
