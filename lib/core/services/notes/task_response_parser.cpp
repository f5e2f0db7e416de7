/*
 * Reads a task out of a model's answer in one of two shapes, a JSON object or labelled lines. Both
 * paths need a title before they report a task, and both pass the due words to the same day-end
 * date parser with the caller's `today`. Wrongly typed JSON fields throw, while text that does not
 * fit simply yields no task.
 */
#include "core/services/notes/task_response_parser.h"

#include <QJsonValue>

#include "core/services/llm/due_date_parser.h"

namespace quillora {

namespace {

// Matches the whole text in any letter case: "Not Specified" counts, "not specified yet" does not
// and goes on to the date parser.
bool isNotSpecified(const QString& text) { return text.compare(QLatin1String("not specified"), Qt::CaseInsensitive) == 0; }

}  // namespace

std::optional<QDateTime> TaskResponseParser::parseDueDate(const QString& input, const QDate& today) {
    return DueDateParser::parseDayEnd(input, today);
}

ParsedTask TaskResponseParser::parseJson(const QJsonObject& object, const QDate& today) {
    const QJsonValue hasTask = object.value(QStringLiteral("hasTask"));
    if (hasTask.isUndefined() || hasTask.isNull()) return ParsedTask::none();
    if (!hasTask.isBool()) throw TaskResponseTypeError("hasTask is not a boolean");
    // A plain false ends here, before the other fields are looked at, so their types cannot cause
    // a throw.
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
        // A value that is not a string is turned into text rather than refused, so the number 5 is
        // parsed as "5". The word "null" in quotes counts as no date.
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

// Walks the lines with the last label seen as state. "TASK:", "Buy milk", "DUE DATE: Not
// specified", "NOTES: 2 litres", "or more" gives the title "Buy milk", no due date and two lines
// of notes. Text before the first label is ignored.
ParsedTask TaskResponseParser::parseText(const QString& text, const QDate& today) {
    enum class Section { none, task, due, notes } section = Section::none;
    QString title;
    QString dueText;
    QString notes;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        if (line.startsWith(QLatin1String("TASK:"))) {
            section = Section::task;
            // The offset is the label's length, here 5. A repeated label with text replaces the
            // title, whereas a following line only fills an empty one.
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
    // Lower-cased so that the refusal phrases match in any case and anywhere in the title; due
    // words and notes are then dropped too.
    const QString lowered = title.toLower();
    if (title.isEmpty() || lowered.contains(QLatin1String("no clear actionable task")) ||
        lowered.contains(QLatin1String("no task found")))
        return ParsedTask::none();
    ParsedTask result;
    result.hasTask = true;
    result.title = title;
    if (!dueText.isEmpty()) result.dueDate = parseDueDate(dueText, today);
    if (const QString trimmed = notes.trimmed(); !trimmed.isEmpty()) result.notes = trimmed;
    return result;
}

}  // namespace quillora
