/*
 * Turns a model's free-text due date into a local date and time, counted from a given `today`.
 * There are two separate readers: `parse` compares the whole text with its words for today and
 * tomorrow and answers midnight, while `parseDayEnd` looks for words anywhere in the text and
 * answers 23:59. Both work on a trimmed, lower-case copy and stop at the first rule that matches,
 * so the order of the rules matters. They share the ISO pattern and `rolledDate`, which accepts
 * days and months out of range.
 */
#include "core/services/llm/due_date_parser.h"

#include <QRegularExpression>

#include "core/utils/logger.h"

namespace quillora {

namespace {

// None for a date the calendar does not have (year 0000): an impossible date is no date,
// never the clock's first second.
std::optional<QDateTime> midnight(const QDate& date) {
    if (!date.isValid()) return std::nullopt;
    return QDateTime(date, QTime(0, 0));
}

struct MonthWord {
    const char* word;
    int month;
};

// Tried in this order by the end-of-month rule.
const MonthWord kMonthWords[] = {
    {"január", 1},   {"january", 1},  {"januára", 1},   {"február", 2},  {"february", 2}, {"februára", 2},
    {"marec", 3},    {"march", 3},    {"marca", 3},     {"apríl", 4},    {"april", 4},    {"apríla", 4},
    {"máj", 5},      {"may", 5},      {"mája", 5},      {"jún", 6},      {"june", 6},     {"júna", 6},
    {"júl", 7},      {"july", 7},     {"júla", 7},      {"august", 8},   {"augusta", 8},  {"september", 9},
    {"septembra", 9}, {"október", 10}, {"october", 10}, {"októbra", 10}, {"november", 11}, {"novembra", 11},
    {"december", 12}, {"decembra", 12},
};

// Needs the whole word in lower case, as the table has it; 0 means no month.
int monthOf(const QString& word) {
    for (const auto& m : kMonthWords)
        if (word == QString::fromUtf8(m.word)) return m.month;
    return 0;
}

// 23:59 of the day, with the parts carried over the calendar as `rolledDate` does.
std::optional<QDateTime> endOfDay(int year, int month, int day) {
    const QDate date = DueDateParser::rolledDate(year, month, day);
    if (!date.isValid()) return std::nullopt;
    return QDateTime(date, QTime(23, 59, 0));
}

const QRegularExpression& isoDate() {
    static const QRegularExpression pattern(QStringLiteral("(\\d{4})-(\\d{2})-(\\d{2})"));
    return pattern;
}

}  // namespace

QDate DueDateParser::rolledDate(int year, int month, int day) {
    // Months are added while the date stands on the 1st, so `addMonths` has no day to shorten. For
    // 2025, 2, 31 it goes to February 1 and then 30 days on, to March 3. Month 13 becomes January
    // of the next year, and day 0 the last day of the month before.
    return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
}

std::optional<QDateTime> DueDateParser::parse(const QString& text, const QDate& today) {
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("today") || t == QLatin1String("dnes") || t == QLatin1String("dneska")) return midnight(today);
    if (t == QLatin1String("tomorrow") || t == QStringLiteral("zajtra") || t == QStringLiteral("zítra"))
        return midnight(today.addDays(1));
    // Exactly seven days on, unlike `parseDayEnd`, which takes the Sunday of next week.
    if (t.contains(QLatin1String("next week")) || t.contains(QStringLiteral("budúci týždeň")) ||
        t.contains(QStringLiteral("příští týden")))
        return midnight(today.addDays(7));
    if (t.contains(QLatin1String("next month")) || t.contains(QStringLiteral("budúci mesiac")) ||
        t.contains(QStringLiteral("příští měsíc")))
        return midnight(rolledDate(today.year(), today.month() + 1, today.day()));
    if (const auto m = isoDate().match(t); m.hasMatch())
        return midnight(rolledDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()));
    // The day comes first: "3/4/2025" is April 3.
    static const QRegularExpression dotted(QStringLiteral("(\\d{1,2})[./](\\d{1,2})[./](\\d{4})"));
    if (const auto m = dotted.match(t); m.hasMatch())
        return midnight(rolledDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()));
    Logger(QStringLiteral("QUEUE")).debug(QStringLiteral("Could not parse due date: ") + text);
    return std::nullopt;
}

std::optional<QDateTime> DueDateParser::parseDayEnd(const QString& input, const QDate& today) {
    const QString text = input.toLower().trimmed();
    const auto has = [&](const char* a, const char* b) {
        return text.contains(QString::fromUtf8(a)) || text.contains(QString::fromUtf8(b));
    };
    const int y = today.year(), m = today.month(), d = today.day(), weekday = today.dayOfWeek();
    if (has("dnes", "today")) return endOfDay(y, m, d);
    if (has("zajtra", "tomorrow")) return endOfDay(y, m, d + 1);
    // Qt numbers Monday 1 to Sunday 7, so this is the week's Sunday: Wednesday the 12th gives 12 -
    // 3 + 7 = 16. A result past the month's end rolls into the next month.
    if (has("tento týždeň", "this week")) return endOfDay(y, m, d - weekday + 7);
    if (has("budúci týždeň", "next week")) return endOfDay(y, m, d - weekday + 14);

    if (const auto match = isoDate().match(text); match.hasMatch())
        return endOfDay(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());

    for (const auto& word : kMonthWords) {
        const QString w = QString::fromUtf8(word.word);
        if (text.contains(QStringLiteral("koniec ") + w) || text.contains(QStringLiteral("end of ") + w) ||
            text.contains(QStringLiteral("do konca ") + w)) {
            const bool nextYear = word.month < m || (word.month == m && d > 20);
            // Day 0 of the following month is the last day of the named one: for February 2025,
            // March 1 less one day is February 28. December asks for month 13 and still ends on
            // December 31.
            return endOfDay(y + (nextYear ? 1 : 0), word.month + 1, 0);
        }
    }

    // The dot and the space are optional, so "15. marca", "15 march" and "15marca" all match.
    static const QRegularExpression dayMonth(
        QString::fromUtf8("(\\d{1,2})\\.?\\s*([a-záéíóúýčďěňřšťžľĺôŕäů]+)"));
    if (const auto match = dayMonth.match(text); match.hasMatch()) {
        const int day = match.captured(1).toInt();
        const int month = monthOf(match.captured(2));
        if (month == 0 || day < 1 || day > 31) return std::nullopt;
        // Today's own date stays in this year: on March 10, "10. marca" is today and "9. marca" is
        // next year's.
        const bool nextYear = month < m || (month == m && day < d);
        return endOfDay(y + (nextYear ? 1 : 0), month, day);
    }
    return std::nullopt;
}

}  // namespace quillora
