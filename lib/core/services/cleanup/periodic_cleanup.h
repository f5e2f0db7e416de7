#pragma once

#include "core/utils/life_guard.h"
#include <QDateTime>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "core/utils/logger.h"

namespace quillora {

class TimerHandle;
class TimerScheduler;

// An hourly pass: once at start, then every hour. A pass asked for while one runs is
// skipped, so no note is handled twice.
class PeriodicCleanup {
public:
    static constexpr int intervalMs = 3600 * 1000;
    using Clock = std::function<QDateTime()>;
    using HoursSource = std::function<QCoro::Task<int>()>;

    PeriodicCleanup(TimerScheduler& timers, Clock clock, HoursSource hours, QString tag);
    virtual ~PeriodicCleanup();

    void startPeriodicCleanup();
    void stopPeriodicCleanup();
    bool isRunning() const { return timer_ != nullptr; }
    // A pass has started and not yet ended.
    bool isPassRunning() const { return passRunning_; }
    // One pass; completes when it is done.
    QCoro::Task<void> performCleanupNow();

protected:
    // `cutoff` is now minus the retention hours.
    virtual QCoro::Task<void> pass(QDateTime cutoff) = 0;
    const Logger& log() const { return log_; }

private:
    void scheduleNext();

    TimerScheduler& timers_;
    Clock clock_;
    HoursSource hours_;
    Logger log_;
    std::shared_ptr<TimerHandle> timer_;
    bool passRunning_ = false;
    // False once the object is gone: a pass still waiting on the store then ends quietly.
    LifeGuard guard_;
};

}  // namespace quillora
