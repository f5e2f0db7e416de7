#include "core/utils/cached_utc_conversion.h"

#include <chrono>
#include <limits>
#include <unordered_map>

namespace quillora {

namespace {

constexpr qint64 hourMs = 3'600'000;
constexpr qint64 dayMs = 24 * hourMs;
constexpr qint64 unixEpochJulianDay = 2'440'588;
// Marks an hour that Qt converts itself.
constexpr int nearAChange = std::numeric_limits<int>::min();
constexpr auto keptFor = std::chrono::minutes(1);

int offsetAtInstant(qint64 utcMs) { return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime).offsetFromUtc(); }

// The offset of every time in the local hour that starts at `hourStart` (local
// milliseconds counted like those since the epoch), or `nearAChange`. The offset holds for
// the whole hour when it holds at the instants four hours to either side: the clocks
// change by at most two hours and never twice within eight, so no other instant can reach
// a time of this hour.
int offsetOfHour(const QDateTime& sample, qint64 hourStart) {
    const QDateTime start(sample.date(), QTime(sample.time().hour(), 0), Qt::LocalTime);
    // A start that Qt moved (it lies in a gap) is near a change.
    if (!start.isValid() || start.date() != sample.date() || start.time().hour() != sample.time().hour())
        return nearAChange;
    const int offset = start.offsetFromUtc();
    const qint64 instant = hourStart - qint64(offset) * 1000;
    for (const qint64 shift : {qint64(0), -4 * hourMs, hourMs, 4 * hourMs})
        if (offsetAtInstant(instant + shift) != offset) return nearAChange;
    return offset;
}

struct HourOffsets {
    std::unordered_map<qint64, int> byHour;
    std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
};

}  // namespace

qint64 CachedUtcConversion::msecsSinceEpoch(const QDateTime& time) {
    if (!time.isValid() || time.timeSpec() != Qt::LocalTime) return time.toMSecsSinceEpoch();
    // The wall-clock reading, counted as if it were UTC: no conversion is needed for it.
    const qint64 local = (time.date().toJulianDay() - unixEpochJulianDay) * dayMs + time.time().msecsSinceStartOfDay();
    const qint64 hour = local >= 0 ? local / hourMs : (local - hourMs + 1) / hourMs;
    thread_local HourOffsets offsets;
    const auto now = std::chrono::steady_clock::now();
    if (now - offsets.since > keptFor) offsets = HourOffsets{};
    auto found = offsets.byHour.find(hour);
    if (found == offsets.byHour.end()) found = offsets.byHour.emplace(hour, offsetOfHour(time, hour * hourMs)).first;
    if (found->second == nearAChange) return time.toMSecsSinceEpoch();
    return local - qint64(found->second) * 1000;
}

QDateTime CachedUtcConversion::toUtc(const QDateTime& time) {
    if (!time.isValid() || time.timeSpec() != Qt::LocalTime) return time.toUTC();
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch(time), Qt::UTC);
}

}  // namespace quillora
