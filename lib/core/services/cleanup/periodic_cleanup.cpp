/*
 * Runs a derived class's pass from a timer or on request. Each timer callback arms the next timer
 * before it starts its own pass. The hours source and the clock give the cutoff handed to pass();
 * zero or fewer hours skip it.
 */
#include "core/services/cleanup/periodic_cleanup.h"

#include <exception>

#include "core/utils/timer_scheduler.h"

namespace quillora {

PeriodicCleanup::PeriodicCleanup(TimerScheduler& timers, Clock clock, HoursSource hours, QString tag)
    : timers_(timers), clock_(std::move(clock)), hours_(std::move(hours)), log_(std::move(tag)) {}

PeriodicCleanup::~PeriodicCleanup() {
    // Ended first, so a performCleanupNow resumed later finds its token false and leaves the
    // members alone.
    guard_.end();
    stopPeriodicCleanup();
}

void PeriodicCleanup::startPeriodicCleanup() {
    stopPeriodicCleanup();
    scheduleNext();
    performCleanupNow();
}

void PeriodicCleanup::stopPeriodicCleanup() {
    if (timer_) timer_->cancel();
    timer_.reset();
}

void PeriodicCleanup::scheduleNext() {
    timer_ = timers_.start(intervalMs, [this] {
        scheduleNext();
        performCleanupNow();
    });
}

QCoro::Task<void> PeriodicCleanup::performCleanupNow() {
    if (passRunning_) {
        log_.debug(QStringLiteral("Pass skipped: the previous one is still running"));
        co_return;
    }
    // Set before the first co_await, so a call made while this one is suspended sees it.
    passRunning_ = true;
    const LifeToken alive = guard_.token();
    try {
        int hours = 24;
        if (hours_) hours = co_await hours_();
        if (!alive) co_return;
        if (hours > 0) {
            // Elapsed hours, so a daylight-saving change does not stretch or shorten them.
            const QDateTime now = clock_ ? clock_() : QDateTime::currentDateTime();
            // With 48 hours the cutoff lies 172800 seconds back.
            co_await pass(now.addSecs(-static_cast<qint64>(hours) * 3600));
        }
    } catch (const std::exception& e) {
        if (alive) log_.debug(QStringLiteral("Pass failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        if (alive) log_.debug(QStringLiteral("Pass failed"));
    }
    if (alive) passRunning_ = false;
}

}  // namespace quillora
