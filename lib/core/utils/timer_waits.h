#pragma once

#include <coroutine>
#include <cstdint>
#include <map>
#include <memory>

namespace quillora {

class TimerHandle;
class TimerScheduler;

// The timer waits of one object's coroutines: `const bool timeUp = co_await waits.delay(100);`.
// A wait ends when its time is up, or at once when its owner ends them all (end(), at
// the latest the TimerWaits' destruction), so that no coroutine stays suspended on a
// timer that will never fire now, with a frame nobody frees. The owner ends its
// LifeGuard first: every coroutine resumed by the end then sees its token ended and
// returns without touching the object. After the end a delay does not wait at all.
class TimerWaits {
public:
    explicit TimerWaits(TimerScheduler* timers) : timers_(timers) {}
    ~TimerWaits() { end(); }
    TimerWaits(const TimerWaits&) = delete;
    TimerWaits& operator=(const TimerWaits&) = delete;

    struct Awaiter {
        TimerWaits& waits;
        int milliseconds;
        bool timeUp = false;
        bool await_ready() const noexcept { return waits.ended() || !waits.timers_; }
        void await_suspend(std::coroutine_handle<> coroutine);
        // True when the time was up, false when the waits were ended first.
        bool await_resume() const noexcept { return timeUp; }
    };
    Awaiter delay(int milliseconds) { return Awaiter{*this, milliseconds}; }

    // Cancels every pending timer and resumes its coroutine; later delays do not wait.
    void end();
    bool ended() const { return state_->ended; }
    // Coroutines suspended on a wait right now.
    int pendingCount() const { return static_cast<int>(state_->waits.size()); }

private:
    struct Wait {
        std::coroutine_handle<> coroutine;
        Awaiter* awaiter = nullptr;
        std::shared_ptr<TimerHandle> timer;
    };
    struct State {
        std::map<std::uint64_t, Wait> waits;
        std::uint64_t next = 0;
        bool ended = false;
    };
    static void wake(const std::weak_ptr<State>& state, std::uint64_t id);

    TimerScheduler* timers_;
    // Shared with the timers' callbacks, which may outlive the waits.
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace quillora
