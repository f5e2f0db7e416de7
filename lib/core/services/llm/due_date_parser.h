#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace quillora {

// Reads the due date a model gave for a task. Days are counted on the calendar, so
// "tomorrow" is the next date also across a daylight-saving change.
class DueDateParser {
public:
    // The transcription step's answer: a few Slovak, Czech and English words, "YYYY-MM-DD"
    // or "D.M.YYYY" / "D/M/YYYY". Local midnight of the due day, or none for a text it
    // cannot read.
    static std::optional<QDateTime> parse(const QString& text, const QDate& today = QDate::currentDate());

    // A task answer's due text: Slovak or English words anywhere in it ("today", "this week"
    // for its Sunday, "end of march", "15. marca" for the next such day) or "YYYY-MM-DD".
    // 23:59 of the due day, or none for a text it cannot read.
    static std::optional<QDateTime> parseDayEnd(const QString& text, const QDate& today);

    // The date of `year`, `month`, `day` with months and days out of range rolled
    // over as calendar arithmetic does (January 31 plus one month is March 3).
    static QDate rolledDate(int year, int month, int day);
};

}  // namespace quillora
