/*
 * Tests waits on a Qt signal made from inside a coroutine. Each test calls a small coroutine,
 * which runs up to its first wait before the call returns, then emits by hand and runs the queued
 * calls that resume it. Results come back through pointers to the test's locals, so those locals
 * must outlive the coroutine's last step.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "core/utils/signal_wait.h"
#include "pinger.h"

namespace quillora::test {
namespace {

using std::chrono::milliseconds;

// A loop that waits for the sender until a value at least `last` comes, as a page waits for
// the stack to change until it is on top.
QCoro::Task<void> collectUntil(Pinger* pinger, int last, std::vector<int>* seen, bool* done) {
    while (seen->empty() || seen->back() < last) seen->push_back(co_await SignalWait(pinger, &Pinger::pinged));
    *done = true;
}

QCoro::Task<void> collectOnce(Pinger* pinger, std::vector<int>* seen, bool* done) {
    seen->push_back(co_await SignalWait(pinger, &Pinger::pinged));
    *done = true;
}

QCoro::Task<void> collectOnceOrTimeOut(Pinger* pinger, milliseconds timeout, std::vector<std::optional<int>>* seen,
                                       bool* done) {
    // With a timeout the wait yields an optional: the signal's value, or empty when the time ran
    // out first.
    seen->push_back(co_await SignalWait(pinger, &Pinger::pinged, timeout));
    *done = true;
}

// A second pass runs what the first one may have left queued, so that the checks see the settled
// state.
void runQueuedCalls() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

TEST(SignalWait, AWaitInALoopIsResumedOnceForEmissionsQueuedBeforeTheLoopRuns) {
    // With {1, 2} and with {1, 2, 3, 4} the loop must take just the 1. Had a later value leaked
    // into its second wait, seen would already hold {1, 2}.
    for (const std::vector<int>& early : {std::vector<int>{1, 2}, std::vector<int>{1, 2, 3, 4}}) {
        SCOPED_TRACE(early.size());
        Pinger pinger;
        std::vector<int> seen;
        bool done = false;
        // The limit 9 is above each early value, so the loop is still waiting after them and the
        // later 9 ends it.
        auto task = collectUntil(&pinger, 9, &seen, &done);
        for (const int value : early) emit pinger.pinged(value);
        runQueuedCalls();
        // The first emission resumed the loop; the others were queued for the wait it left.
        EXPECT_EQ(seen, std::vector<int>{1});
        EXPECT_FALSE(done);
        emit pinger.pinged(9);
        runQueuedCalls();
        EXPECT_EQ(seen, (std::vector<int>{1, 9}));
        EXPECT_TRUE(done);
    }
}

TEST(SignalWait, AOneShotWaitWhoseSignalFiresTwiceEndsOnceWithTheFirstValue) {
    Pinger pinger;
    std::vector<int> seen;
    bool done = false;
    auto task = collectOnce(&pinger, &seen, &done);
    emit pinger.pinged(7);
    emit pinger.pinged(8);
    runQueuedCalls();
    EXPECT_EQ(seen, std::vector<int>{7});
    EXPECT_TRUE(done);
}

TEST(SignalWait, ATimedWaitEndsOnceWithTheFirstValueOrEmptyWhenTheTimeRunsOut) {
    for (const bool emitted : {true, false}) {
        SCOPED_TRACE(emitted ? "the signal fires twice" : "no signal");
        Pinger pinger;
        std::vector<std::optional<int>> seen;
        bool done = false;
        // 60000 ms when the signal fires, so that the time cannot be what ends the wait; 0 ms
        // otherwise, so that the time is up as soon as the loop runs.
        auto task = collectOnceOrTimeOut(&pinger, milliseconds(emitted ? 60000 : 0), &seen, &done);
        if (emitted) {
            emit pinger.pinged(7);
            emit pinger.pinged(8);
        }
        while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Gives the second emission, 8, its chance to be taken before the size is checked.
        runQueuedCalls();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen.front(), emitted ? std::optional<int>(7) : std::nullopt);
    }
}

// A signal with one argument yields the bare value; this one has two, so its wait yields a tuple
// in the signal's order.
QCoro::Task<void> takeMove(Pinger* pinger, std::tuple<int, QString>* moved) {
    *moved = co_await SignalWait(pinger, &Pinger::moved);
}

TEST(SignalWait, SeveralArgumentsComeBackAsATupleAndAGoneSenderDoesNotWait) {
    Pinger pinger;
    std::tuple<int, QString> moved;
    auto task = takeMove(&pinger, &moved);
    emit pinger.moved(3, QStringLiteral("home"));
    runQueuedCalls();
    EXPECT_EQ(moved, std::make_tuple(3, QStringLiteral("home")));

    std::vector<std::optional<int>> seen;
    bool done = false;
    // Without a sender the wait ends inside this call with no value, so done is checked before the
    // event loop runs again.
    auto gone = collectOnceOrTimeOut(nullptr, milliseconds(60000), &seen, &done);
    EXPECT_TRUE(done);
    EXPECT_EQ(seen, std::vector<std::optional<int>>{std::nullopt});
}

}  // namespace
}  // namespace quillora::test
