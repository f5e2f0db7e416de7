// Several dictations may wait for their transcripts at once: another job ending frees the
// hotkey before the first dictation's job is done. Each must still be pasted, and only once.
#include <gtest/gtest.h>

#include "desktop_test_rig.h"

namespace quillora::test {
namespace {

void complete(DesktopRig& rig, const QString& note, const QString& text) {
    rig.transcripts.insert(note, text);
    rig.service->onTranscriptionStatus(note, QueueJobOutcome::completed);
    FakeTimerScheduler::settle();
    rig.timers.advance(DesktopService::pasteDelayMs);
}

// A dictation queued as `note`, the key released after a second of speech.
void dictate(DesktopRig& rig, const QString& note) {
    rig.stopQueues = note;
    rig.startDictation();
    ASSERT_TRUE(rig.service->isRecording());
    rig.timers.advance(1000);
    rig.runner.capsUp();
}

TEST(DictationsInFlight, EachCompletedDictationIsPastedOnceWhateverEndsBetween) {
    struct Case {
        const char* name;
        // The first dictation's job ends while the second still records, else after it was queued.
        bool firstEndsWhileSecondRecords;
    } cases[] = {{"first ends while the second records", true}, {"first ends after the second is queued", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopRig rig;
        rig.init();
        dictate(rig, QStringLiteral("first"));
        ASSERT_TRUE(rig.service->isProcessing());
        // A job queued before the dictation (an import) ends first: the hotkey is free again.
        complete(rig, QStringLiteral("imported"), QStringLiteral("imported text"));
        ASSERT_FALSE(rig.service->isProcessing());
        EXPECT_EQ(rig.runner.count("simulatePaste"), 0) << "an import is copied, not pasted";

        if (c.firstEndsWhileSecondRecords) {
            rig.stopQueues = QStringLiteral("second");
            rig.startDictation();
            ASSERT_TRUE(rig.service->isRecording());
            complete(rig, QStringLiteral("first"), QStringLiteral("first text"));
            rig.runner.capsUp();
        } else {
            dictate(rig, QStringLiteral("second"));
            complete(rig, QStringLiteral("first"), QStringLiteral("first text"));
        }
        ASSERT_EQ(rig.stopCallbacks, 2);
        EXPECT_EQ(rig.runner.count("simulatePaste"), 1) << "the first dictation was not pasted";
        complete(rig, QStringLiteral("second"), QStringLiteral("second text"));
        EXPECT_EQ(rig.runner.count("simulatePaste"), 2) << "the second dictation was not pasted";
        EXPECT_EQ(rig.clipboard, (QStringList{QStringLiteral("imported text"), QStringLiteral("first text"),
                                              QStringLiteral("second text")}));

        // A later job of the same notes (a re-transcription) is no dictation: copied, not pasted again.
        complete(rig, QStringLiteral("first"), QStringLiteral("first text again"));
        complete(rig, QStringLiteral("second"), QStringLiteral("second text again"));
        EXPECT_EQ(rig.runner.count("simulatePaste"), 2);
        EXPECT_EQ(rig.clipboard.size(), 5);
    }
}

// A dictation whose job failed or was cancelled leaves the set: a later job of its note is
// not pasted, while the other dictations still waiting are.
TEST(DictationsInFlight, AJobThatEndsWithoutATranscriptLeavesTheOthersWaiting) {
    for (const QueueJobOutcome outcome : {QueueJobOutcome::failed, QueueJobOutcome::cancelled}) {
        SCOPED_TRACE(outcome == QueueJobOutcome::failed ? "failed" : "cancelled");
        DesktopRig rig;
        rig.init();
        dictate(rig, QStringLiteral("first"));
        complete(rig, QStringLiteral("imported"), QStringLiteral("imported text"));
        dictate(rig, QStringLiteral("second"));
        ASSERT_EQ(rig.stopCallbacks, 2);
        rig.service->onTranscriptionStatus(QStringLiteral("second"), outcome);
        FakeTimerScheduler::settle();
        complete(rig, QStringLiteral("first"), QStringLiteral("first text"));
        EXPECT_EQ(rig.runner.count("simulatePaste"), 1) << "the dictation still waiting was not pasted";
        complete(rig, QStringLiteral("second"), QStringLiteral("second text"));
        EXPECT_EQ(rig.runner.count("simulatePaste"), 1) << "a job after the dictation's own ended is no dictation";
    }
}

}  // namespace
}  // namespace quillora::test
