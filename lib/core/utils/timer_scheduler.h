#pragma once

#include <coroutine>
#include <functional>
#include <memory>

namespace quillora {

// A started one-shot timer; cancelling a fired or cancelled timer does nothing.
class TimerHandle {
public:
    virtual ~TimerHandle() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// Where the desktop layer's timers come from, so that tests can drive time by hand
// instead of sleeping through hold times and tooltip resets.
class TimerScheduler {
public:
    virtual ~TimerScheduler() = default;
    // Runs `callback` once on the UI loop after `milliseconds`.
    virtual std::shared_ptr<TimerHandle> start(int milliseconds, std::function<void()> callback) = 0;

    // `co_await scheduler.delay(100)` suspends the coroutine for that long.
    struct DelayAwaiter {
        TimerScheduler& scheduler;
        int milliseconds;
        std::shared_ptr<TimerHandle> handle;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> coroutine) {
            handle = scheduler.start(milliseconds, [coroutine] { coroutine.resume(); });
        }
        void await_resume() const noexcept {}
    };
    DelayAwaiter delay(int milliseconds) { return DelayAwaiter{*this, milliseconds, {}}; }
};

}  // namespace quillora
