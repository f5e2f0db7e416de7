// The desktop layer may go while one of its coroutines waits on a timer (the program
// quits, a test ends). Its end must resume every such wait, so that no frame stays
// suspended for good, and whatever resumes afterwards must not reach into it.
#include <gtest/gtest.h>

#include <functional>

#include "desktop_test_rig.h"

namespace quillora::test {
namespace {

TEST(DesktopEndDuringWait, EndsEveryPendingWaitAndNothingRunsAfterwards) {
    struct Case {
        const char* name;
        std::function<void(DesktopRig&)> reachWait;
        // Timers still pending after the end that are the test's own (the recorder's start).
        int testsOwnTimers = 0;
    } cases[] = {
        {"the check after CapsLock was put back",
         [](DesktopRig& rig) {
             rig.startDictation();
             rig.timers.advance(200);
             rig.runner.capsUp();
             FakeTimerScheduler::settle();
             ASSERT_EQ(rig.runner.count("simulateCapsLockPress"), 1);
         }},
        {"the gap between two level readings",
         [](DesktopRig& rig) {
             rig.recorder.amplitude = 0.0;
             rig.startDictation();
             rig.timers.advance(DesktopService::earlySilenceDelayMs);
             ASSERT_EQ(rig.recorder.readings, 1);
         }},
        {"the pause before the paste",
         [](DesktopRig& rig) {
             rig.startDictation();
             rig.timers.advance(1000);
             rig.runner.capsUp();
             rig.transcripts.insert(QStringLiteral("note-1"), QStringLiteral("spoken"));
             rig.service->onTranscriptionStatus(QStringLiteral("note-1"), QueueJobOutcome::completed);
             FakeTimerScheduler::settle();
             ASSERT_EQ(rig.clipboard, QStringList{QStringLiteral("spoken")});
         }},
        {"a quit waiting for the recorder to start",
         [](DesktopRig& rig) {
             rig.startDelayMs = 300;
             rig.startDictation();
             auto quitting = rig.service->quit();
             Q_UNUSED(quitting);
             FakeTimerScheduler::settle();
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopRig rig;
        rig.init();
        c.reachWait(rig);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_GT(rig.timers.pendingCount(), c.testsOwnTimers) << "the case does not wait on a timer";
        const std::vector<std::string> callsBefore = rig.runner.calls;
        const int readingsBefore = rig.recorder.readings;

        rig.service.reset();
        EXPECT_EQ(rig.timers.pendingCount(), c.testsOwnTimers) << "a wait outlived the service";
        // Were a wait still pending, this would resume it into the freed service.
        if (rig.timers.pendingCount() == c.testsOwnTimers) rig.timers.advance(5000);
        EXPECT_EQ(rig.runner.calls, callsBefore) << "the runner was asked something after the end";
        EXPECT_EQ(rig.recorder.readings, readingsBefore);
        EXPECT_EQ(rig.exitCode, -1) << "a quit under way went on after the end";
    }
}

}  // namespace
}  // namespace quillora::test
