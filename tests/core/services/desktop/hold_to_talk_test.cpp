/*
 * Tests the hold-to-talk state machine as a table: each row names a starting state, one event and
 * the checks that must hold afterwards. For each row a fresh rig is brought into the state by
 * reach(), given the event by fire() and handed to the row's check, so no row depends on another.
 * Starting is the state where the recorder has been asked to start but has not answered, and a
 * stop arriving there has to wait. The tests after the table cover longer sequences and the order
 * in which the recorder is called.
 */
#include <gtest/gtest.h>

#include <functional>

#include "desktop_test_rig.h"

namespace quillora::test {
namespace {

// Five states and seven events make 35 cells, and rows() has one entry for each. Nothing enforces
// this, so a new value in either enum needs its rows added by hand.
enum class From { idle, holding, starting, recording, processing };
// A failing row's trace shows the event only as its number, counted from 0 in this order:
// "Processing / event 6" is queueCompleted.
enum class Event { capsDown, capsUp, holdFires, pauseDown, pauseUp, uiStop, queueCompleted };

const char* fromName(From f) {
    switch (f) {
    case From::idle: return "Idle";
    case From::holding: return "Holding";
    case From::starting: return "Starting";
    case From::recording: return "Recording";
    case From::processing: return "Processing";
    }
    // Reached only by a value outside the enum; each named state returns above.
    return "?";
}

// Puts the machine into a state the way a user would. The dictation's start callback
// takes 300 ms when the case starts from Starting.
void reach(DesktopRig& rig, From from) {
    switch (from) {
    case From::idle: break;
    case From::holding:
        rig.runner.capsDown();
        // Short of the hold time, so the timer is still pending and the key may yet turn out to be
        // a tap.
        rig.timers.advance(100);
        break;
    case From::starting:
        // Has to be set before the dictation starts. The start is then counted at once, while
        // isRecording() stays false until the 300 ms have passed.
        rig.startDelayMs = 300;
        rig.startDictation();
        ASSERT_EQ(rig.starts, 1);
        ASSERT_FALSE(rig.service->isRecording());
        break;
    case From::recording:
        rig.startDictation();
        ASSERT_TRUE(rig.service->isRecording());
        break;
    case From::processing:
        rig.startDictation();
        // The release stops the recording and its job is queued as note-1, which is why the
        // queueCompleted event ends this very dictation.
        rig.runner.capsUp();
        ASSERT_TRUE(rig.service->isProcessing());
        break;
    }
}

// Delivers exactly one event, followed by whatever settling or waiting its direct effects need, so
// that a row's check can start reading results at once.
void fire(DesktopRig& rig, Event event) {
    switch (event) {
    case Event::capsDown: rig.runner.capsDown(); break;
    case Event::capsUp: rig.runner.capsUp(); break;
    // Only moves the clock. Where no hold timer is armed nothing must come of it, and from
    // Starting the same span also lets the delayed start finish.
    case Event::holdFires: rig.timers.advance(DesktopService::holdMs); break;
    case Event::pauseDown: rig.runner.send("onPauseDown"); break;
    case Event::pauseUp: rig.runner.send("onPauseUp"); break;
    case Event::uiStop:
        rig.service->stopRecordingFromUi();
        FakeTimerScheduler::settle();
        break;
    case Event::queueCompleted:
        // The same note completes whatever the starting state. It belongs to a dictation only from
        // Processing, where the stop has already queued it; from the other states it counts as
        // some other job.
        rig.transcripts.insert(QStringLiteral("note-1"), QStringLiteral("dictated text"));
        rig.transcripts.insert(QStringLiteral("window-note"), QStringLiteral("window text"));
        rig.service->onTranscriptionStatus(QStringLiteral("note-1"), QueueJobOutcome::completed);
        FakeTimerScheduler::settle();
        // Steps over the paste delay so that a row can tell a paste that was made from one that
        // was never due.
        rig.timers.advance(DesktopService::pasteDelayMs);
        break;
    }
}

// The check runs after the event and may go on driving the rig, for example to release a key or
// let more time pass.
struct Row {
    From from;
    Event event;
    std::function<void(DesktopRig&)> check;
};

const QString kIgnored = QStringLiteral("stop ignored (not recording)");

// Expectations for a stop that a starting recorder could not carry out at once: once the
// start completes, the recording is stopped at once and never reported as recording.
void expectPendingStopCompletes(DesktopRig& rig) {
    EXPECT_EQ(rig.stopCallbacks, 0);
    // Matches the start delay that reach() sets for Starting, so this helper fits only rows that
    // begin there. Before the advance the stop is merely remembered; after it, the stop has been
    // carried out.
    rig.timers.advance(300);
    EXPECT_EQ(rig.stopCallbacks, 1);
    EXPECT_TRUE(rig.service->isProcessing());
    // The user had already let go, so listeners must never be told that a recording is running.
    EXPECT_EQ(std::count(rig.recordingStates.begin(), rig.recordingStates.end(), true), 0);
}

// For a stop that takes effect at once. The two reported states show that the recording was
// announced once and ended once, and processing stays on because the job has not completed.
void expectStopped(DesktopRig& rig) {
    EXPECT_EQ(rig.stopCallbacks, 1);
    EXPECT_FALSE(rig.service->isRecording());
    EXPECT_TRUE(rig.service->isProcessing());
    EXPECT_EQ(rig.service->trayState(), DesktopState::processing);
    EXPECT_EQ(rig.recordingStates, (std::vector<bool>{true, false}));
}

// The text is copied for any completed job, while pasted is true only when the job is the
// dictation's own.
void expectCompletionReaction(DesktopRig& rig, bool pasted) {
    EXPECT_FALSE(rig.service->isProcessing());
    EXPECT_EQ(rig.clipboard, QStringList{QStringLiteral("dictated text")});
    EXPECT_EQ(rig.runner.count("simulatePaste"), pasted ? 1 : 0);
    EXPECT_EQ(rig.tray.toolTip, QStringLiteral("Quillora - Copied to clipboard"));
    rig.timers.advance(DesktopService::completionTooltipMs);
    // The tooltip falls back to that of the current state, asked for after the advance because a
    // pending hold or start may have become a recording in the meantime.
    EXPECT_EQ(rig.tray.toolTip, rig.service->isRecording() ? QStringLiteral("Quillora - Recording...")
                                                           : QStringLiteral("Quillora - Ready"));
}

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        // Idle
        {From::idle, Event::capsDown,
         [](DesktopRig& rig) {
             // The press reads the lock once, to know what to restore later, and arms a single
             // hold timer; nothing records yet.
             EXPECT_EQ(rig.runner.count("getCapsLockState"), 1);
             EXPECT_EQ(rig.timers.pendingCount(), 1);
             EXPECT_EQ(rig.starts, 0);
         }},
        {From::idle, Event::capsUp,
         [](DesktopRig& rig) {
             // A release without a press before it is ignored, without even asking for the lock's
             // state.
             EXPECT_EQ(rig.runner.count("getCapsLockState"), 0);
             EXPECT_EQ(rig.runner.count("simulateCapsLockPress"), 0);
         }},
        {From::idle, Event::holdFires, [](DesktopRig& rig) { EXPECT_EQ(rig.starts, 0); }},
        {From::idle, Event::pauseDown,
         [](DesktopRig& rig) {
             // Pause starts at once, with no hold time, and the lock is not read because this key
             // does not toggle it.
             EXPECT_EQ(rig.starts, 1);
             EXPECT_TRUE(rig.service->isRecording());
             EXPECT_EQ(rig.runner.count("getCapsLockState"), 0);
         }},
        {From::idle, Event::pauseUp,
         [](DesktopRig& rig) {
             EXPECT_EQ(rig.starts, 0);
             EXPECT_EQ(rig.diagCount(QStringLiteral("pauseUp active=false recording=false")), 1);
         }},
        {From::idle, Event::uiStop, [](DesktopRig& rig) { EXPECT_EQ(rig.diagCount(kIgnored), 1); }},
        {From::idle, Event::queueCompleted, [](DesktopRig& rig) { expectCompletionReaction(rig, false); }},
        // Holding
        {From::holding, Event::capsDown,
         [](DesktopRig& rig) {
             // A repeated key-down during the hold must neither read the lock again, which by now
             // shows the toggled state, nor arm a second timer.
             EXPECT_EQ(rig.runner.count("getCapsLockState"), 1);
             EXPECT_EQ(rig.timers.pendingCount(), 1);
         }},
        {From::holding, Event::capsUp,
         [](DesktopRig& rig) {
             // Long enough for the hold timer to have fired, had the release not cancelled it.
             rig.timers.advance(2000);
             EXPECT_EQ(rig.starts, 0);
             EXPECT_TRUE(rig.runner.capsLock);  // the short press toggled it, and it stays so
             EXPECT_EQ(rig.runner.count("simulateCapsLockPress"), 0);
         }},
        {From::holding, Event::holdFires,
         [](DesktopRig& rig) {
             EXPECT_EQ(rig.starts, 1);
             EXPECT_TRUE(rig.service->isRecording());
             EXPECT_EQ(rig.service->trayState(), DesktopState::recording);
             EXPECT_EQ(rig.recordingStates, std::vector<bool>{true});
         }},
        {From::holding, Event::pauseDown,
         [](DesktopRig& rig) {
             // Pause starts its dictation while the CapsLock timer is still running, so that
             // timer's own attempt later finds a recording in place.
             EXPECT_EQ(rig.starts, 1);
             EXPECT_TRUE(rig.service->isRecording());
             rig.timers.advance(DesktopService::holdMs);
             EXPECT_EQ(rig.starts, 1);  // the hold timer's start is refused
         }},
        {From::holding, Event::pauseUp,
         [](DesktopRig& rig) {
             EXPECT_EQ(rig.starts, 0);
             // Releasing Pause leaves the CapsLock timer armed, because that press is still going
             // on.
             EXPECT_EQ(rig.timers.pendingCount(), 1);
         }},
        {From::holding, Event::uiStop, [](DesktopRig& rig) { EXPECT_EQ(rig.diagCount(kIgnored), 1); }},
        {From::holding, Event::queueCompleted, [](DesktopRig& rig) { expectCompletionReaction(rig, false); }},
        // Starting
        {From::starting, Event::capsDown,
         [](DesktopRig& rig) {
             EXPECT_EQ(rig.diagCount(QStringLiteral("hotkeyDown while recording -> stop (fail-safe)")), 1);
             // One read for the press that started the dictation and one for this second press.
             EXPECT_EQ(rig.runner.count("getCapsLockState"), 2);
             expectPendingStopCompletes(rig);
         }},
        {From::starting, Event::capsUp,
         [](DesktopRig& rig) {
             // The lock does not wait for the recorder: it is put back at the release, while the
             // stop itself stays pending until the start completes.
             EXPECT_FALSE(rig.runner.capsLock);  // restored at once
             EXPECT_EQ(rig.runner.count("simulateCapsLockPress"), 1);
             expectPendingStopCompletes(rig);
         }},
        {From::starting, Event::holdFires,
         [](DesktopRig& rig) {
             EXPECT_EQ(rig.starts, 1);
             EXPECT_TRUE(rig.service->isRecording());
         }},
        {From::starting, Event::pauseDown,
         [](DesktopRig& rig) {
             EXPECT_EQ(rig.diagCount(QStringLiteral("pauseDown while recording -> stop (fail-safe)")), 1);
             expectPendingStopCompletes(rig);
         }},
        {From::starting, Event::pauseUp, [](DesktopRig& rig) { expectPendingStopCompletes(rig); }},
        {From::starting, Event::uiStop, [](DesktopRig& rig) { expectPendingStopCompletes(rig); }},
        {From::starting, Event::queueCompleted, [](DesktopRig& rig) { expectCompletionReaction(rig, false); }},
        // Recording
        {From::recording, Event::capsDown,
         [](DesktopRig& rig) {
             // The press stops the dictation without waiting for its release, so a missed key-up
             // cannot leave the recorder running.
             expectStopped(rig);
             EXPECT_EQ(rig.diagCount(QStringLiteral("hotkeyDown while recording -> stop (fail-safe)")), 1);
             // The release of this second press puts CapsLock back to what it was before it.
             rig.runner.capsUp();
             EXPECT_TRUE(rig.runner.capsLock);
         }},
        {From::recording, Event::capsUp,
         [](DesktopRig& rig) {
             expectStopped(rig);
             // Off at first, on through the press, off again through the one simulated press at
             // the release.
             EXPECT_FALSE(rig.runner.capsLock);
             EXPECT_EQ(rig.runner.count("simulateCapsLockPress"), 1);
         }},
        {From::recording, Event::holdFires,
         [](DesktopRig& rig) {
             EXPECT_EQ(rig.starts, 1);
             EXPECT_TRUE(rig.service->isRecording());
         }},
        {From::recording, Event::pauseDown, [](DesktopRig& rig) { expectStopped(rig); }},
        {From::recording, Event::pauseUp, [](DesktopRig& rig) { expectStopped(rig); }},
        {From::recording, Event::uiStop, [](DesktopRig& rig) { expectStopped(rig); }},
        {From::recording, Event::queueCompleted,
         [](DesktopRig& rig) {
             // Another job finished while this dictation records: the tray keeps showing it.
             EXPECT_EQ(rig.service->trayState(), DesktopState::recording);
             // This dictation has not stopped, so its job cannot be the one that completed: the
             // text is copied without a paste, and the tooltip returns to the recording one.
             expectCompletionReaction(rig, false);
         }},
        // Processing
        {From::processing, Event::capsDown,
         [](DesktopRig& rig) {
             // Longer than the hold time, so the press counts as held, but its start is refused
             // while the previous dictation is being processed.
             rig.timers.advance(1000);
             EXPECT_EQ(rig.starts, 1);
             // The dictation's capture, restore and re-check, and this press's capture.
             EXPECT_EQ(rig.runner.count("getCapsLockState"), 4);
             // Held past the hold time, so its release puts the lock back.
             rig.runner.capsUp();
             EXPECT_FALSE(rig.runner.capsLock);
             // One simulated press belongs to the dictation's own release and the second to this
             // one.
             EXPECT_EQ(rig.runner.count("simulateCapsLockPress"), 2);
         }},
        {From::processing, Event::capsUp, [](DesktopRig& rig) {
             EXPECT_EQ(rig.runner.count("simulateCapsLockPress"), 1);  // only the dictation's restore
         }},
        {From::processing, Event::holdFires, [](DesktopRig& rig) { EXPECT_EQ(rig.starts, 1); }},
        {From::processing, Event::pauseDown,
         [](DesktopRig& rig) {
             EXPECT_EQ(rig.starts, 1);
             EXPECT_TRUE(rig.service->isProcessing());
         }},
        {From::processing, Event::pauseUp,
         [](DesktopRig& rig) { EXPECT_EQ(rig.diagCount(QStringLiteral("pauseUp active=false recording=false")), 1); }},
        {From::processing, Event::uiStop, [](DesktopRig& rig) { EXPECT_EQ(rig.diagCount(kIgnored), 1); }},
        {From::processing, Event::queueCompleted,
         [](DesktopRig& rig) {
             EXPECT_EQ(rig.service->trayState(), DesktopState::ready);
             // The one cell that expects a paste, because here the completed job is the
             // dictation's.
             expectCompletionReaction(rig, true);
         }},
    };
    return table;
}

TEST(HoldToTalkTransitions, EveryCellOfTheTable) {
    for (const auto& row : rows()) {
        SCOPED_TRACE(std::string(fromName(row.from)) + " / event " + std::to_string(static_cast<int>(row.event)));
        // A new rig for each row keeps counters, clipboard and lock from carrying over into the
        // next one.
        DesktopRig rig;
        rig.init();
        reach(rig, row.from);
        fire(rig, row.event);
        row.check(rig);
    }
}

TEST(HoldToTalkTransitions, ProcessingIgnoresAHoldTimerThatFiresLater) {
    DesktopRig rig;
    rig.init();
    rig.runner.capsDown();  // Holding
    rig.runner.send("onPauseDown");
    rig.runner.send("onPauseUp");  // stopped: processing the Pause dictation
    ASSERT_TRUE(rig.service->isProcessing());
    // The CapsLock press from the beginning is still held, so its timer fires now, after the Pause
    // dictation has come and gone. It must not start a second one.
    rig.timers.advance(DesktopService::holdMs);
    EXPECT_EQ(rig.starts, 1);
}

TEST(HoldToTalkTransitions, ATapWhileTranscribingKeepsItsToggle) {
    DesktopRig rig;
    rig.init();
    reach(rig, From::processing);
    ASSERT_FALSE(rig.runner.capsLock);
    rig.runner.capsDown();
    // Released before the hold time, in contrast to the table's Processing row for capsDown: there
    // the held key has its lock put back, here the tap keeps what it toggled.
    rig.timers.advance(100);
    rig.runner.capsUp();
    rig.timers.advance(2000);
    EXPECT_TRUE(rig.runner.capsLock);
    EXPECT_EQ(rig.starts, 1);
    EXPECT_EQ(rig.runner.count("simulateCapsLockPress"), 1);  // only the dictation's restore
}

// The recorder hears of a dictation before it must act: the press readies it during the
// hold time, and the release ends its audio before the stop's other work.
TEST(HoldToTalkRecorder, IsReadiedAtThePressAndItsAudioEndsBeforeTheStop) {
    DesktopRig rig;
    rig.init();
    rig.runner.capsDown();
    EXPECT_EQ(rig.recorder.prepares, 1);
    EXPECT_EQ(rig.starts, 0) << "readied, not started, while the key may still be a tap";
    rig.timers.advance(DesktopService::holdMs);
    ASSERT_TRUE(rig.service->isRecording());
    EXPECT_EQ(rig.recorder.captureEnds, 0);
    rig.runner.capsUp();
    EXPECT_EQ(rig.stopCallbacks, 1);
    // The rig notes the number of ended captures at the moment the stop callback runs. A count
    // read only afterwards could not tell which of the two came first.
    EXPECT_EQ(rig.captureEndsAtStop, 1) << "the audio ended before the stop callback ran";
}

TEST(HoldToTalkRecorder, NothingIsEndedWhereNothingRecords) {
    {
        SCOPED_TRACE("a tap");
        DesktopRig rig;
        rig.init();
        rig.runner.capsDown();
        rig.timers.advance(100);
        rig.runner.capsUp();
        rig.timers.advance(2000);
        // The press readies the recorder even when it turns out to be a tap; what must not follow
        // is a start or an end of audio.
        EXPECT_EQ(rig.recorder.prepares, 1);
        EXPECT_EQ(rig.recorder.captureEnds, 0);
        EXPECT_EQ(rig.starts, 0);
    }
    {
        SCOPED_TRACE("a release while the recorder starts");
        DesktopRig rig;
        rig.init();
        rig.startDelayMs = 300;
        rig.startDictation();
        rig.runner.capsUp();
        EXPECT_EQ(rig.recorder.captureEnds, 0) << "the starting recorder has no audio to end yet";
        // Completes the delayed start, upon which the remembered stop runs in the usual order:
        // audio first, then the callback.
        rig.timers.advance(300);
        EXPECT_EQ(rig.stopCallbacks, 1);
        EXPECT_EQ(rig.captureEndsAtStop, 1) << "once started, its audio ends before the stop";
    }
}

}  // namespace
}  // namespace quillora::test
