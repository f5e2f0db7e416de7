#pragma once

#include <QDate>
#include <QDateTime>

namespace quillora {

// Days as a person counts them on the wall calendar: by the local date, so that a day of
// 23 or 25 hours (the clocks changed) is one day like any other. "Today", "tomorrow" and
// "yesterday" everywhere are asked of this, never worked out by adding 86,400 seconds.
class CalendarDay {
public:
    // The local calendar date of `time`.
    static QDate of(const QDateTime& time);
    // How many calendar days the day of `time` lies after the day of `now`: 0 the same
    // day, 1 the next, -1 the day before.
    static qint64 offset(const QDateTime& time, const QDateTime& now);
    static bool isToday(const QDateTime& time, const QDateTime& now) { return offset(time, now) == 0; }
    static bool isTomorrow(const QDateTime& time, const QDateTime& now) { return offset(time, now) == 1; }
    static bool isYesterday(const QDateTime& time, const QDateTime& now) { return offset(time, now) == -1; }
};

}  // namespace quillora
