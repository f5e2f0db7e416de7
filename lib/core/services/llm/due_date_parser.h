#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace quillora {

// Reads the due date a model gave for a task: a few Slovak, Czech and English
// words, "YYYY-MM-DD" or "D.M.YYYY" / "D/M/YYYY". Days are counted on the calendar,
// so "tomorrow" is the next date also across a daylight-saving change.
class DueDateParser {
public:
    // Local midnight of the due day, or none for a text it cannot read.
    static std::optional<QDateTime> parse(const QString& text, const QDate& today = QDate::currentDate());

    // The date of `year`, `month`, `day` with months and days out of range rolled
    // over as calendar arithmetic does (January 31 plus one month is March 3).
    static QDate rolledDate(int year, int month, int day);
};

}  // namespace quillora
