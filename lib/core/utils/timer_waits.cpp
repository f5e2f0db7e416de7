#include "core/utils/timer_waits.h"

#include "core/utils/timer_scheduler.h"

namespace quillora {

void TimerWaits::Awaiter::await_suspend(std::coroutine_handle<> coroutine) {
    const std::shared_ptr<State> state = waits.state_;
    const std::uint64_t id = state->next++;
    state->waits[id] = Wait{coroutine, this, {}};
    std::shared_ptr<TimerHandle> timer =
        waits.timers_->start(milliseconds, [weak = std::weak_ptr<State>(state), id] { wake(weak, id); });
    // A scheduler may run a timer of no length at once: the wait is then over already.
    if (const auto it = state->waits.find(id); it != state->waits.end()) it->second.timer = std::move(timer);
}

void TimerWaits::wake(const std::weak_ptr<State>& weak, std::uint64_t id) {
    const std::shared_ptr<State> state = weak.lock();
    if (!state) return;
    const auto it = state->waits.find(id);
    if (it == state->waits.end()) return;
    const Wait wait = it->second;
    state->waits.erase(it);
    wait.awaiter->timeUp = true;
    wait.coroutine.resume();
}

void TimerWaits::end() {
    state_->ended = true;
    // Taken out first: a coroutine resumed here may end or start waits of its own.
    std::map<std::uint64_t, Wait> pending;
    pending.swap(state_->waits);
    for (auto& [id, wait] : pending) {
        if (wait.timer) wait.timer->cancel();
        wait.coroutine.resume();
    }
}

}  // namespace quillora
