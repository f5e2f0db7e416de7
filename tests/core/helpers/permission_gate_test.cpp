// The microphone permission gate: shared requests, one system request at a time, the
// 60 s bound; and the Linux answer from the input devices.
#include "core/helpers/permission_gate.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <gtest/gtest.h>
#include <stdexcept>

#include "core/helpers/microphone_permission.h"
#include "fakes/fake_timer_scheduler.h"
#include "support/await_task.h"

namespace quillora::test {

namespace {

// The tests never wait in real time: the gate's clock is `timers`, which stands still until a test
// advances it. The system's side is the fixture's own coroutine, steered by the fields below.
class PermissionGateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both setters change static state of the gate, so what is installed here outlives the
        // test unless `TearDown` takes it back.
        PermissionGate::setTimers(&timers);
        PermissionGate::setSystemRequest([this]() -> QCoro::Task<PermissionStatus> { return systemRequest(); });
    }
    void TearDown() override {
        // 200 s lies beyond both the 60 s bound and the slowest answer used here, 61 s. It has to
        // pass before the two resets below, because a request still out runs a coroutine that uses
        // this fixture's members.
        timers.advance(200'000);  // let every request end, so the next test starts afresh
        PermissionGate::setSystemRequest({});
        PermissionGate::setTimers(nullptr);
    }
    QCoro::Task<PermissionStatus> systemRequest() {
        // Counted at the start, before the delay, so the number tells how many requests were
        // begun, answered or not.
        ++systemRequests;
        // The three settings are copied before the coroutine suspends: a test that changes them
        // while a request is out affects only the next one.
        const int takes = answerAfterMs;
        const bool fails = failNext;
        const PermissionStatus answer = systemAnswer;
        co_await timers.delay(takes);
        if (fails) throw std::runtime_error("the permission service crashed");
        co_return answer;
    }
    // An unfinished future answers `nullopt`, since `result()` would block on it. Settling first
    // lets continuations that are already due run, so a finished request is not mistaken for a
    // waiting one. A stored exception is rethrown by `result()`.
    static std::optional<PermissionStatus> answerOf(const QFuture<PermissionStatus>& future) {
        FakeTimerScheduler::settle();
        if (!future.isFinished()) return std::nullopt;
        return future.result();
    }

    FakeTimerScheduler timers;
    int systemRequests = 0;
    int answerAfterMs = 100;
    bool failNext = false;
    PermissionStatus systemAnswer = PermissionStatus::granted;
};

}  // namespace

TEST_F(PermissionGateTest, ConcurrentCallersShareOneSystemRequest) {
    const QFuture<PermissionStatus> first = PermissionGate::request();
    const QFuture<PermissionStatus> second = PermissionGate::request();
    // No time passes here, so the answer due at 100 ms is still out while both callers wait on the
    // one request.
    timers.advance(0);
    EXPECT_EQ(systemRequests, 1);
    EXPECT_EQ(answerOf(first), std::nullopt);
    timers.advance(100);
    EXPECT_EQ(answerOf(first), PermissionStatus::granted);
    EXPECT_EQ(answerOf(second), PermissionStatus::granted);
    EXPECT_EQ(systemRequests, 1);

    // Once it has finished, the next call asks again.
    systemAnswer = PermissionStatus::denied;
    const QFuture<PermissionStatus> third = PermissionGate::request();
    timers.advance(100);
    EXPECT_EQ(answerOf(third), PermissionStatus::denied);
    EXPECT_EQ(systemRequests, 2);
}

TEST_F(PermissionGateTest, ASlowSystemRequestAnswersDeniedAtSixtySeconds) {
    // One second past the bound, so the gate has to answer by itself before the system does.
    answerAfterMs = 61'000;
    const QFuture<PermissionStatus> caller = PermissionGate::request();
    timers.advance(59'999);
    EXPECT_EQ(answerOf(caller), std::nullopt);
    timers.advance(1);
    EXPECT_EQ(answerOf(caller), PermissionStatus::denied);

    // Until the system request ends, callers get that same answer at once.
    timers.advance(500);
    // Asked at 60.5 s: 59,999 + 1 + 500 ms. The count stays at 1, so this caller did not start a
    // second system request beside the slow one.
    const QFuture<PermissionStatus> meanwhile = PermissionGate::request();
    EXPECT_EQ(answerOf(meanwhile), PermissionStatus::denied);
    EXPECT_EQ(systemRequests, 1);

    timers.advance(500);  // the system request finishes at 61 s
    answerAfterMs = 100;
    const QFuture<PermissionStatus> later = PermissionGate::request();
    timers.advance(100);
    EXPECT_EQ(answerOf(later), PermissionStatus::granted);
    EXPECT_EQ(systemRequests, 2);
}

TEST_F(PermissionGateTest, AFailingSystemRequestReachesItsCallersAndTheNextStartsAfresh) {
    failNext = true;
    const QFuture<PermissionStatus> first = PermissionGate::request();
    const QFuture<PermissionStatus> second = PermissionGate::request();
    timers.advance(100);
    FakeTimerScheduler::settle();
    ASSERT_TRUE(first.isFinished());
    EXPECT_THROW(first.result(), std::runtime_error);
    // The second caller gets the stored error as well, not just the one who started the request.
    EXPECT_THROW(second.result(), std::runtime_error);

    failNext = false;
    const QFuture<PermissionStatus> next = PermissionGate::request();
    timers.advance(100);
    EXPECT_EQ(answerOf(next), PermissionStatus::granted);
    EXPECT_EQ(systemRequests, 2);
    // Runs well past the 60 s bound of the request answered at 100 ms; a late time-out must not
    // turn its answer into denied.
    timers.advance(120'000);
    EXPECT_EQ(answerOf(next), PermissionStatus::granted) << "the time-out of an answered request does nothing";
}

TEST(MicrophonePermissionTest, LinuxGrantsExactlyWhenAnInputDeviceExists) {
    EXPECT_EQ(awaitTask(MicrophonePermission([] { return true; }).request()), PermissionStatus::granted);
    EXPECT_EQ(awaitTask(MicrophonePermission([] { return false; }).request()), PermissionStatus::denied);
    // The default constructor asks the real machine, so the expected answer is worked out from the
    // same device list and the test holds with or without a microphone.
    const PermissionStatus expected =
        QMediaDevices::audioInputs().isEmpty() ? PermissionStatus::denied : PermissionStatus::granted;
    EXPECT_EQ(awaitTask(MicrophonePermission().request()), expected);
}

}  // namespace quillora::test
