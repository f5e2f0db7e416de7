/*
 * Tests that a coroutine's timer wait ends with true when its time is up and with false when the
 * waits are ended first. Time comes from a scheduler that the tests advance by hand, so nothing
 * here waits for real. Each coroutine holds a probe in its frame, so the count of live frames
 * tells whether it ran to its end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/utils/life_guard.h"
#include "core/utils/timer_waits.h"
#include "fakes/fake_timer_scheduler.h"
#include "support/frame_probe.h"

namespace quillora::test {
namespace {

// An object whose coroutine waits on a timer, as the desktop layer's do.
struct Waiter {
    explicit Waiter(TimerScheduler* timers) : waits(timers) {}
    ~Waiter() {
        // The guard ends first: ending the waits resumes the coroutine inside this destructor, and
        // by then its token must be dead so that it leaves afterWait alone.
        guard.end();
        waits.end();
    }
    // The two pointers lead to the test's locals, not to the waiter, so the outcome can be written
    // before the token is checked.
    QCoro::Task<void> waitThenCount(int ms, int* liveFrames, std::optional<bool>* outcome) {
        const FrameProbe probe(*liveFrames);
        // Taken before the wait and kept in the frame, so the check after it need not read the
        // object.
        const LifeToken alive = guard.token();
        const bool timeUp = co_await waits.delay(ms);
        *outcome = timeUp;
        if (!alive) co_return;
        ++afterWait;
    }
    int afterWait = 0;
    TimerWaits waits;
    LifeGuard guard;
};

TEST(TimerWaits, AWaitEndsWhenItsTimeIsUpOrAtOnceWhenItsOwnerGoes) {
    for (const bool ownerGoesFirst : {false, true}) {
        SCOPED_TRACE(ownerGoesFirst ? "the owner goes during the wait" : "the time runs out");
        FakeTimerScheduler timers;
        int liveFrames = 0;
        std::optional<bool> outcome;
        auto waiter = std::make_unique<Waiter>(&timers);
        waiter->waitThenCount(300, &liveFrames, &outcome);
        ASSERT_EQ(liveFrames, 1);
        EXPECT_EQ(waiter->waits.pendingCount(), 1);
        // 299 of the 300 ms: the wait must still be open. The last millisecond is given below, in
        // the case where the owner stays.
        timers.advance(299);
        EXPECT_FALSE(outcome.has_value());

        if (ownerGoesFirst) {
            waiter.reset();
            EXPECT_EQ(outcome, std::optional<bool>(false)) << "the wait was not resumed at the owner's end";
            EXPECT_EQ(liveFrames, 0) << "the coroutine's frame was left behind";
            EXPECT_EQ(timers.pendingCount(), 0) << "the wait's timer was left running";
            // Goes well past the 300 ms, to show that nothing fires later for the frame that is
            // gone.
            timers.advance(1000);
            EXPECT_EQ(outcome, std::optional<bool>(false));
        } else {
            timers.advance(1);
            EXPECT_EQ(outcome, std::optional<bool>(true));
            EXPECT_EQ(liveFrames, 0);
            EXPECT_EQ(waiter->afterWait, 1);
            EXPECT_EQ(waiter->waits.pendingCount(), 0);
        }
    }
}

TEST(TimerWaits, EndResumesEveryWaitAndLaterDelaysDoNotWait) {
    FakeTimerScheduler timers;
    TimerWaits waits(&timers);
    int liveFrames = 0;
    std::optional<bool> first, second, late;
    // The lambda captures nothing: what the coroutine needs after its wait comes in as parameters,
    // which its frame keeps, while captures would stay in the lambda object.
    auto wait = [](TimerWaits& w, int ms, int* live, std::optional<bool>* outcome) -> QCoro::Task<void> {
        const FrameProbe probe(*live);
        *outcome = co_await w.delay(ms);
    };
    wait(waits, 100, &liveFrames, &first);
    wait(waits, 5000, &liveFrames, &second);
    ASSERT_EQ(waits.pendingCount(), 2);
    waits.end();
    EXPECT_EQ(first, std::optional<bool>(false));
    EXPECT_EQ(second, std::optional<bool>(false));
    EXPECT_EQ(liveFrames, 0);
    EXPECT_EQ(timers.pendingCount(), 0);

    // Once the waits have ended, a delay yields false within the call and starts no timer.
    wait(waits, 100, &liveFrames, &late);
    EXPECT_EQ(late, std::optional<bool>(false)) << "a delay after the end waited";
    EXPECT_EQ(liveFrames, 0);
    EXPECT_EQ(timers.pendingCount(), 0);
}

}  // namespace
}  // namespace quillora::test
