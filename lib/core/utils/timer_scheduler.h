#pragma once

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
// instead of sleeping through hold times and tooltip resets. A coroutine waits on one
// only through the TimerWaits of its object, which its object can end.
class TimerScheduler {
public:
    virtual ~TimerScheduler() = default;
    // Runs `callback` once on the UI loop after `milliseconds`.
    virtual std::shared_ptr<TimerHandle> start(int milliseconds, std::function<void()> callback) = 0;
};

}  // namespace quillora
