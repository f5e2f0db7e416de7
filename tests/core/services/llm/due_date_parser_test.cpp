#include <gtest/gtest.h>

#include "core/services/llm/due_date_parser.h"
#include "qt_print.h"

using namespace quillora;

namespace {

TEST(DueDateParser, WordsNumbersAndRollOver) {
    const QDate today(2025, 3, 5);
    struct Case {
        const char* text;
        std::optional<QDate> date;
    };
    const Case cases[] = {
        {"Dnes ", today},
        {"zajtra", QDate(2025, 3, 6)},
        {"zítra", QDate(2025, 3, 6)},
        {"tomorrow morning", std::nullopt},  // not the bare word, and nothing later matches
        {"tomorrow or next week", QDate(2025, 3, 12)},
        {"budúci mesiac", QDate(2025, 4, 5)},
        {"2025-03-07", QDate(2025, 3, 7)},
        {"by 7.3.2025", QDate(2025, 3, 7)},
        {"07/03/2025", QDate(2025, 3, 7)},
        {"2025-02-30", QDate(2025, 3, 2)},
        {"2025-13-01", QDate(2026, 1, 1)},
        {"in two weeks", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = DueDateParser::parse(c.text, today);
        EXPECT_EQ(parsed.has_value(), c.date.has_value()) << c.text;
        if (parsed && c.date) {
            EXPECT_EQ(parsed->date(), *c.date) << c.text;
            EXPECT_EQ(parsed->time(), QTime(0, 0)) << c.text;
        }
    }
}

// The calendar has no year 0000: such a date is no date, never the clock's first second.
TEST(DueDateParser, ADateOfYearZeroIsNoDate) {
    const QDate today(2025, 3, 5);
    for (const char* text : {"0000-01-01", "0000-12-31", "by 1.1.0000", "31/12/0000"}) {
        EXPECT_EQ(DueDateParser::parse(text, today), std::nullopt) << text;
        EXPECT_EQ(DueDateParser::parseDayEnd(text, today), std::nullopt) << text;
    }
    EXPECT_EQ(DueDateParser::parse("0001-01-01", today)->date(), QDate(1, 1, 1));
    EXPECT_EQ(DueDateParser::parseDayEnd("0001-01-01", today)->date(), QDate(1, 1, 1));
}

TEST(DueDateParser, NextMonthRollsOverTheEndOfTheMonthAndYear) {
    EXPECT_EQ(DueDateParser::parse("next month", QDate(2025, 1, 31))->date(), QDate(2025, 3, 3));
    EXPECT_EQ(DueDateParser::parse("next month", QDate(2024, 1, 31))->date(), QDate(2024, 3, 2));
    EXPECT_EQ(DueDateParser::parse("next month", QDate(2025, 12, 15))->date(), QDate(2026, 1, 15));
}

TEST(DueDateParser, CalendarDaysAcrossDaylightSavingChange) {
    // The night the clocks go forward in much of Europe: 86,400 s after midnight is
    // 01:00 there; the due day must still be the next date at midnight.
    const auto tomorrow = DueDateParser::parse("tomorrow", QDate(2025, 3, 29));
    EXPECT_EQ(tomorrow->date(), QDate(2025, 3, 30));
    EXPECT_EQ(tomorrow->time(), QTime(0, 0));
    EXPECT_EQ(DueDateParser::parse("next week", QDate(2025, 10, 22))->date(), QDate(2025, 10, 29));
}

}  // namespace
