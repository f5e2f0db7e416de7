/*
 * Turns instants into local dates, then counts days between dates rather than elapsed hours.
 */
#include "core/utils/calendar_day.h"

namespace quillora {

QDate CalendarDay::of(const QDateTime& time) { return time.toLocalTime().date(); }

qint64 CalendarDay::offset(const QDateTime& time, const QDateTime& now) { return of(now).daysTo(of(time)); }

}  // namespace quillora
