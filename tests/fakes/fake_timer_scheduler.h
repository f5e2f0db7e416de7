#pragma once

#include <QList>
#include <memory>

#include "core/utils/timer_scheduler.h"
#include "core/utils/timer_waits.h"

namespace quillora::test {

// Time that moves only when a test says so; due timers fire in order of their due time,
// and Qt events are processed after each, so channel replies and coroutines run on.
class FakeTimerScheduler : public TimerScheduler {
public:
    std::shared_ptr<TimerHandle> start(int milliseconds, std::function<void()> callback) override;
    // Moves the clock forward, firing everything that falls due on the way.
    void advance(int milliseconds);
    // Processes pending Qt events (channel messages are delivered in a later loop turn).
    static void settle();
    qint64 now() const { return now_; }
    int pendingCount() const;
    // A wait of a test's own coroutine; one still pending when the scheduler goes is
    // resumed with false.
    TimerWaits::Awaiter delay(int milliseconds) { return waits_.delay(milliseconds); }

private:
    struct Entry;
    qint64 now_ = 0;
    qint64 sequence_ = 0;
    QList<std::shared_ptr<Entry>> entries_;
    TimerWaits waits_{this};
};

}  // namespace quillora::test
