/*
 * Checks which levels Logger prints and in what shape, and how its static helpers shorten and
 * redact text. The fixture swaps the shared printer for one that collects lines, while the tests
 * of the static helpers set no printer.
 */
#include "core/utils/logger.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

using quillora::LogLevel;
using quillora::Logger;

namespace {

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::setPrinter([this](const QString& line) { lines << line; });
    }
    // The printer is static and its lambda holds a pointer to this fixture, so it must be reset
    // before the fixture is destroyed.
    void TearDown() override { Logger::resetPrinter(); }
    QStringList lines;
};

TEST_F(LoggerTest, DebugNeverPrintsAndOtherLevelsCarryTheirLetter) {
    const Logger log(QStringLiteral("QUEUE"));
    log.debug(QStringLiteral("hidden"));
    log.info(QStringLiteral("a"));
    log.warning(QStringLiteral("b"));
    log.error(QStringLiteral("c"));
    ASSERT_EQ(lines.size(), 3);
    // Time to the millisecond, level letter, tag, then a one-character message; the anchors reject
    // extra text around them.
    const QRegularExpression shape(QStringLiteral(R"(^\[\d\d:\d\d:\d\d\.\d\d\d\] ([IWE]) \[QUEUE\] (.)$)"));
    const char* expected[] = {"I a", "W b", "E c"};
    for (int i = 0; i < 3; ++i) {
        const auto m = shape.match(lines[i]);
        ASSERT_TRUE(m.hasMatch()) << lines[i].toStdString();
        EXPECT_EQ((m.captured(1) + QLatin1Char(' ') + m.captured(2)).toStdString(), expected[i]);
    }
}

TEST(LoggerStatic, TruncateKeepsTextUpToTheLimit) {
    const QString exact(150, QLatin1Char('x'));
    EXPECT_EQ(Logger::truncate(exact), exact);
    const QString longer(151, QLatin1Char('x'));
    // The limit defaults to 150, and the suffix gives the full length, so the result can be longer
    // than the input.
    EXPECT_EQ(Logger::truncate(longer), QString(150, QLatin1Char('x')) + QStringLiteral("... (151 chars total)"));
    EXPECT_EQ(Logger::truncate(QStringLiteral("abcdef"), 3), QStringLiteral("abc... (6 chars total)"));
}

TEST(LoggerStatic, SanitizeHidesKeyLikeRuns) {
    struct Case { QString in; QString out; };
    // A run of 32 characters is hidden and one of 31 stays. Hyphens count as part of a run, so a
    // 36-character UUID goes whole, and so does sk-proj- with the key after it.
    const QString k32(32, QLatin1Char('a'));
    const QString k31(31, QLatin1Char('b'));
    const Case cases[] = {
        {QStringLiteral("key ") + k32 + QStringLiteral(" end"), QStringLiteral("key [REDACTED] end")},
        {QStringLiteral("short ") + k31, QStringLiteral("short ") + k31},
        {QStringLiteral("id 123e4567-e89b-12d3-a456-426614174000."), QStringLiteral("id [REDACTED].")},
        {k32 + QStringLiteral(" ") + k32, QStringLiteral("[REDACTED] [REDACTED]")},
        {QStringLiteral("Bearer sk-proj-") + k32, QStringLiteral("Bearer [REDACTED]")},
        {QString(), QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(Logger::sanitize(c.in).toStdString(), c.out.toStdString());
}

TEST(LoggerStatic, LevelTextNamesTheValue) {
    EXPECT_EQ(quillora::logLevelText(LogLevel::warning), QStringLiteral("LogLevel.warning"));
}

}  // namespace
