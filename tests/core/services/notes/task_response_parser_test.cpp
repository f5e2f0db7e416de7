/*
 * Feeds fixed answers and date phrases, Slovak and English, to the parser and checks what comes
 * out. Both answer formats, labelled lines and JSON, end in a ParsedTask. The current day is
 * passed in, so words such as "zajtra" give the same date whenever the tests run.
 */
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "core/services/notes/task_response_parser.h"

namespace quillora::test {
namespace {

struct DueCase {
    const char* text;
    QDate today;
    std::optional<QDate> expected;
};

TEST(DueDateWords, GiveTheDayAt2359RelativeToToday) {
    // A week stands for its Sunday: from Monday 2 June, "next week" is 15 June. A day and month
    // already past move to the next year, so 15 March asked on the 16th falls in 2026, while on
    // the 15th it stays. Days 0 and 32 give no date, but 31 April runs on to 1 May. A full date is
    // kept even when it is past.
    const QList<DueCase> cases{
        {"zajtra", QDate(2025, 4, 30), QDate(2025, 5, 1)},
        {"Tomorrow", QDate(2025, 12, 31), QDate(2026, 1, 1)},
        {"this week", QDate(2025, 6, 8), QDate(2025, 6, 8)},         // a Sunday
        {"next week", QDate(2025, 6, 2), QDate(2025, 6, 15)},        // a Monday
        {"end of february", QDate(2024, 2, 10), QDate(2024, 2, 29)},
        {"koniec marca", QDate(2025, 3, 25), QDate(2026, 3, 31)},
        {"koniec marca", QDate(2025, 3, 20), QDate(2025, 3, 31)},
        {"15. marca", QDate(2025, 3, 16), QDate(2026, 3, 15)},
        {"15. marca", QDate(2025, 3, 15), QDate(2025, 3, 15)},
        {"0. mája", QDate(2025, 3, 15), std::nullopt},
        {"32 may", QDate(2025, 3, 15), std::nullopt},
        {"1st january", QDate(2025, 3, 15), std::nullopt},
        {"31 april", QDate(2025, 3, 15), QDate(2025, 5, 1)},
        {"2025-01-28", QDate(2025, 6, 1), QDate(2025, 1, 28)},
        // Out-of-range parts carry over the calendar, below the range as above it.
        {"2025-13-05", QDate(2025, 6, 1), QDate(2026, 1, 5)},
        {"2025-00-10", QDate(2025, 6, 1), QDate(2024, 12, 10)},
        {"2025-03-00", QDate(2025, 6, 1), QDate(2025, 2, 28)},
        {"2025-00-00", QDate(2025, 6, 1), QDate(2024, 11, 30)},
        {"dnes alebo zajtra", QDate(2025, 6, 1), QDate(2025, 6, 1)},
        {"sometime", QDate(2025, 6, 1), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto due = TaskResponseParser::parseDueDate(QString::fromUtf8(c.text), c.today);
        // Ends the test when only one side has a date, so that neither optional is read while
        // empty below.
        ASSERT_EQ(due.has_value(), c.expected.has_value()) << c.text;
        if (due) {
            EXPECT_EQ(due->date(), *c.expected) << c.text;
            EXPECT_EQ(due->time(), QTime(23, 59, 0)) << c.text;
        }
    }
}

TEST(TaskAnswers, LineFormat) {
    const QDate today(2025, 6, 1);
    // The notes run over several lines; each is trimmed and blank ones are dropped. "not
    // specified" counts as no date.
    const ParsedTask task = TaskResponseParser::parseText(
        "TASK: Call the bank\nDUE DATE: not specified\nNOTES:\n  ask about fees \n\nbring the card\n", today);
    EXPECT_TRUE(task.hasTask);
    EXPECT_EQ(task.title, QString("Call the bank"));
    EXPECT_FALSE(task.dueDate);
    EXPECT_EQ(task.notes, QString("ask about fees\nbring the card"));

    EXPECT_FALSE(TaskResponseParser::parseText("TASK: No task found in this note", today).hasTask);
    // A value may also stand on the line below its label, and text before the first label is
    // skipped.
    const ParsedTask dated = TaskResponseParser::parseText("intro\nTASK:\nPay rent\nDUE DATE:\nzajtra", today);
    EXPECT_EQ(dated.title, QString("Pay rent"));
    EXPECT_EQ(dated.dueDate->date(), QDate(2025, 6, 2));
}

TEST(TaskAnswers, JsonFormatAndItsTypes) {
    const QDate today(2025, 6, 1);
    const auto json = [](const char* text) { return QJsonDocument::fromJson(text).object(); };
    const ParsedTask task = TaskResponseParser::parseJson(
        json(R"({"hasTask": true, "task": "Send invoice", "dueDate": "2025-06-10", "notes": ""})"), today);
    EXPECT_EQ(task.title, QString("Send invoice"));
    EXPECT_EQ(task.dueDate->date(), QDate(2025, 6, 10));
    EXPECT_FALSE(task.notes);
    for (const char* noDate : {R"({"hasTask": true, "task": "x", "dueDate": null})",
                               R"({"hasTask": true, "task": "x", "dueDate": "null"})",
                               R"({"hasTask": true, "task": "x", "dueDate": "0000-01-01"})"})  // no year 0000
        EXPECT_FALSE(TaskResponseParser::parseJson(json(noDate), today).dueDate) << noDate;
    // A false flag or an empty title is each enough to mean no task.
    EXPECT_FALSE(TaskResponseParser::parseJson(json(R"({"hasTask": false, "task": "x"})"), today).hasTask);
    EXPECT_FALSE(TaskResponseParser::parseJson(json(R"({"hasTask": true, "task": ""})"), today).hasTask);
    // A null date simply counts as absent, but a flag or title of the wrong type throws, so a
    // malformed answer is not taken for one without a task.
    EXPECT_THROW(TaskResponseParser::parseJson(json(R"({"hasTask": "yes", "task": "x"})"), today), TaskResponseTypeError);
    EXPECT_THROW(TaskResponseParser::parseJson(json(R"({"hasTask": true, "task": 5})"), today), TaskResponseTypeError);
}

}  // namespace
}  // namespace quillora::test
