#pragma once

#include <QDateTime>

namespace quillora {

// The instant of a local time without asking the C library's time-zone code for every
// value: with no TZ set, each of its lookups checks the zone file on disk, which costs
// more than the rest of writing a row. The offset of each local hour is asked once per
// thread and kept for a minute (a zone changed meanwhile is seen after that); an hour
// that lies near a change of the clocks is always converted by Qt itself, so that a gap
// or a repeated hour reads exactly as Qt reads it.
class CachedUtcConversion {
public:
    // As `time.toMSecsSinceEpoch()`.
    static qint64 msecsSinceEpoch(const QDateTime& time);
    // As `time.toUTC()`.
    static QDateTime toUtc(const QDateTime& time);
};

}  // namespace quillora
