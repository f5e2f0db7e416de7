/*
 * Turns a model's answer, given as JSON or as labelled text, into a ParsedTask with a title and
 * optional due date and notes. Both parsers pass the due text to parseDueDate, which reads Slovak
 * and English phrases relative to the given day and yields 23:59 of the day it finds. A due text
 * that cannot be read costs just the date, not the task. Wrongly typed JSON fields can throw
 * TaskResponseTypeError, whereas the text parser ignores lines it cannot place.
 */
#include "features/notes/services/task_response_parser.h"

#include <QJsonValue>
#include <QRegularExpression>

namespace quillora {

namespace {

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

// Needs the whole word in lower case, as parseDueDate supplies it; 0 means no month.
int monthOf(const QString& word) {
    for (const auto& m : kMonthWords)
        if (word == QString::fromUtf8(m.word)) return m.month;
    return 0;
}

// Year, month and day with calendar carry: day 0 is the last day of the month before,
// a day past the month's end runs into the next month, and so do months (0 is December
// of the year before, 13 January of the next).
QDateTime endOfDay(int year, int month, int day) {
    // Months are brought into 1 to 12 first because QDate does not carry them: month 13 would give
    // an invalid date.
    while (month > 12) {
        month -= 12;
        ++year;
    }
    while (month < 1) {
        month += 12;
        --year;
    }
    const QDate first(year, month, 1);
    // Counting from the first of the month does the day carry: 30 February 2024 is 1 February plus
    // 29 days, so 1 March.
    return QDateTime(first.addDays(day - 1), QTime(23, 59, 0));
}

bool isNotSpecified(const QString& text) { return text.compare(QLatin1String("not specified"), Qt::CaseInsensitive) == 0; }

}  // namespace

// The rules run from top to bottom and the first that matches decides, wherever its phrase stands
// in the text.
std::optional<QDateTime> TaskResponseParser::parseDueDate(const QString& input, const QDate& today) {
    const QString text = input.toLower().trimmed();
    const auto has = [&](const char* a, const char* b) {
        return text.contains(QString::fromUtf8(a)) || text.contains(QString::fromUtf8(b));
    };
    const int y = today.year(), m = today.month(), d = today.day(), weekday = today.dayOfWeek();
    if (has("dnes", "today")) return endOfDay(y, m, d);
    if (has("zajtra", "tomorrow")) return endOfDay(y, m, d + 1);
    // Qt numbers Monday 1 and Sunday 7, so this lands on the week's Sunday. On Wednesday 15 May
    // 2024 it is 15 - 3 + 7 = 19 May, and next week's is 26 May. A sum past the month's end is
    // carried by endOfDay.
    if (has("tento týždeň", "this week")) return endOfDay(y, m, d - weekday + 7);
    if (has("budúci týždeň", "next week")) return endOfDay(y, m, d - weekday + 14);

    static const QRegularExpression iso(QStringLiteral("(\\d{4})-(\\d{2})-(\\d{2})"));
    if (const auto match = iso.match(text); match.hasMatch())
        return endOfDay(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());

    for (const auto& word : kMonthWords) {
        const QString w = QString::fromUtf8(word.word);
        // A shorter form also matches inside a longer one ("jún" in "júna"), which is harmless as
        // both stand for the same month.
        if (text.contains(QStringLiteral("koniec ") + w) || text.contains(QStringLiteral("end of ") + w) ||
            text.contains(QStringLiteral("do konca ") + w)) {
            // From the 21st on, the end of the current month means next year's: on 21 May 2024
            // "end of may" gives 31 May 2025, on the 20th still 31 May 2024.
            const bool nextYear = word.month < m || (word.month == m && d > 20);
            // Day 0 of the following month is the last day of the named one, whatever its length;
            // December goes through month 13.
            return endOfDay(y + (nextYear ? 1 : 0), word.month + 1, 0);
        }
    }

    // Lower-case letters suffice because the text was lowered above. "15. mája" and "15 may" both
    // split into day and month word.
    static const QRegularExpression dayMonth(
        QString::fromUtf8("(\\d{1,2})\\.?\\s*([a-záéíóúýčďěňřšťžľĺôŕäů]+)"));
    if (const auto match = dayMonth.match(text); match.hasMatch()) {
        const int day = match.captured(1).toInt();
        const int month = monthOf(match.captured(2));
        if (month == 0 || day < 1 || day > 31) return std::nullopt;
        // Today's own date stays in this year: on 15 May 2024 "15. mája" is 2024 but "14. mája" is
        // 2025.
        const bool nextYear = month < m || (month == m && day < d);
        return endOfDay(y + (nextYear ? 1 : 0), month, day);
    }
    return std::nullopt;
}

// An absent or null hasTask or task means no task, while a value of the wrong type throws. The
// title is kept as received, without the trimming parseText does.
ParsedTask TaskResponseParser::parseJson(const QJsonObject& object, const QDate& today) {
    const QJsonValue hasTask = object.value(QStringLiteral("hasTask"));
    if (hasTask.isUndefined() || hasTask.isNull()) return ParsedTask::none();
    if (!hasTask.isBool()) throw TaskResponseTypeError("hasTask is not a boolean");
    if (!hasTask.toBool()) return ParsedTask::none();

    const QJsonValue task = object.value(QStringLiteral("task"));
    if (task.isUndefined() || task.isNull()) return ParsedTask::none();
    if (!task.isString()) throw TaskResponseTypeError("task is not a text");
    if (task.toString().isEmpty()) return ParsedTask::none();

    ParsedTask result;
    result.hasTask = true;
    result.title = task.toString();
    const QJsonValue due = object.value(QStringLiteral("dueDate"));
    if (!due.isUndefined() && !due.isNull()) {
        // The date is read more leniently than the other fields: a value that is not a string is
        // converted to text, and the word "null" counts as no date.
        const QString dueText = due.isString() ? due.toString() : due.toVariant().toString();
        if (!dueText.isEmpty() && dueText != QLatin1String("null")) result.dueDate = parseDueDate(dueText, today);
    }
    const QJsonValue notes = object.value(QStringLiteral("notes"));
    if (!notes.isUndefined() && !notes.isNull()) {
        if (!notes.isString()) throw TaskResponseTypeError("notes is not a text");
        if (!notes.toString().isEmpty()) result.notes = notes.toString();
    }
    return result;
}

ParsedTask TaskResponseParser::parseText(const QString& text, const QDate& today) {
    // The section remembers the last label seen, so a value may follow its label on the same line
    // or on a later one. Lines before the first label are dropped.
    enum class Section { none, task, due, notes } section = Section::none;
    QString title;
    QString dueText;
    QString notes;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        if (line.startsWith(QLatin1String("TASK:"))) {
            section = Section::task;
            // A repeated label with text replaces the earlier title, whereas an unlabelled line
            // fills the title only while it is empty. "TASK:" followed by "Buy milk" thus gives
            // "Buy milk".
            if (const QString rest = line.mid(5).trimmed(); !rest.isEmpty()) title = rest;
        } else if (line.startsWith(QLatin1String("DUE DATE:"))) {
            section = Section::due;
            if (const QString rest = line.mid(9).trimmed(); !rest.isEmpty() && !isNotSpecified(rest)) dueText = rest;
        } else if (line.startsWith(QLatin1String("NOTES:"))) {
            section = Section::notes;
            if (const QString rest = line.mid(6).trimmed(); !rest.isEmpty()) notes += rest + QLatin1Char('\n');
        } else if (section == Section::task) {
            if (title.isEmpty()) title = line;
        } else if (section == Section::due) {
            if (dueText.isEmpty() && !isNotSpecified(line)) dueText = line;
        } else if (section == Section::notes) {
            notes += line + QLatin1Char('\n');
        }
    }
    const QString lowered = title.toLower();
    // An answer may state in the title itself that there is nothing to do; any due date and notes
    // are then discarded too.
    if (title.isEmpty() || lowered.contains(QLatin1String("no clear actionable task")) ||
        lowered.contains(QLatin1String("no task found")))
        return ParsedTask::none();
    ParsedTask result;
    result.hasTask = true;
    result.title = title;
    if (!dueText.isEmpty()) result.dueDate = parseDueDate(dueText, today);
    // Removes the newline that collecting the notes line by line leaves at the end.
    if (const QString trimmed = notes.trimmed(); !trimmed.isEmpty()) result.notes = trimmed;
    return result;
}

}  // namespace quillora
