#include <QDateTime>
#include <QTimeZone>
#include <cctype>
#include <ctime>
#include <string>
#include <gtest/gtest.h>
#include <thread>

#include "core/utils/cached_utc_conversion.h"
#include "support/local_zone.h"

using namespace quillora;
using quillora::test::LocalZone;

namespace {

// Runs `check` on a thread of its own: the conversion keeps its hours per thread, and a
// fresh one has seen no other zone.
template <typename Check>
void onFreshThread(Check check) {
    std::thread thread(check);
    thread.join();
}

struct ZoneCase {
    const char* zone;
    const char* from;  // UTC, the start of two days walked in steps of 10 minutes
};

class CachedUtcConversionTest : public ::testing::TestWithParam<ZoneCase> {};

}  // namespace

// Around a change of the clocks (a gap, a repeated hour, a half-hour shift) and on an
// ordinary day, the cached conversion answers what Qt answers: for times made from an
// instant (a repeated hour keeps which of its two instants it is) and for wall-clock
// readings made by hand (a reading inside a gap is moved as Qt moves it).
TEST_P(CachedUtcConversionTest, AnswersAsQtDoesAroundAChangeOfTheClocks) {
    const ZoneCase c = GetParam();
    LocalZone zone(c.zone);
    onFreshThread([&] {
        const qint64 from = QDateTime::fromString(QString::fromLatin1(c.from), Qt::ISODate).toMSecsSinceEpoch();
        for (qint64 ms = from; ms < from + 2 * 86'400'000; ms += 600'000 + 1'234) {
            const QDateTime fromInstant = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
            ASSERT_EQ(CachedUtcConversion::msecsSinceEpoch(fromInstant), ms) << fromInstant.toString(Qt::ISODateWithMs).toStdString();
            EXPECT_EQ(CachedUtcConversion::toUtc(fromInstant), fromInstant.toUTC());
            EXPECT_EQ(CachedUtcConversion::toUtc(fromInstant).timeSpec(), Qt::UTC);
            const QDateTime wall = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
            const QDateTime byHand(wall.date(), wall.time(), Qt::LocalTime);
            ASSERT_EQ(CachedUtcConversion::msecsSinceEpoch(byHand), byHand.toMSecsSinceEpoch())
                << byHand.toString(Qt::ISODateWithMs).toStdString();
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Zones, CachedUtcConversionTest,
                         ::testing::Values(ZoneCase{"Europe/Bratislava", "2026-03-28T00:00:00Z"},
                                           ZoneCase{"Europe/Bratislava", "2026-10-24T00:00:00Z"},
                                           ZoneCase{"Australia/Lord_Howe", "2026-04-04T00:00:00Z"},
                                           ZoneCase{"America/Sao_Paulo", "2026-06-01T00:00:00Z"},
                                           ZoneCase{"UTC", "2026-03-28T00:00:00Z"}),
                         [](const ::testing::TestParamInfo<ZoneCase>& info) {
                             std::string name = std::string(info.param.zone) + "_" + std::string(info.param.from).substr(0, 10);
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// Times that are not local pass through as Qt converts them; an invalid time stays invalid.
TEST(CachedUtcConversion, TimesThatAreNotLocalAndInvalidTimesAreQtsOwn) {
    LocalZone zone("Europe/Bratislava");
    const QDateTime utc(QDate(2026, 3, 29), QTime(1, 30), Qt::UTC);
    const QDateTime offset(QDate(2026, 3, 29), QTime(1, 30), Qt::OffsetFromUTC, 5 * 3600);
    const QDateTime named(QDate(2026, 3, 29), QTime(1, 30), QTimeZone("Asia/Tokyo"));
    for (const QDateTime& time : {utc, offset, named}) {
        EXPECT_EQ(CachedUtcConversion::msecsSinceEpoch(time), time.toMSecsSinceEpoch());
        EXPECT_EQ(CachedUtcConversion::toUtc(time), time.toUTC());
    }
    EXPECT_FALSE(CachedUtcConversion::toUtc(QDateTime()).isValid());
}
