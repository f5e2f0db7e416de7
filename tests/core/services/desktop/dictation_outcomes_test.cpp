/*
 * Checks what becomes of a dictation after its key press: copied, pasted, discarded as silent,
 * failed, or saved by a quit. The rig plays the user and the platform, with key events going in
 * through the runner and its calls, the clipboard, the notifications and the tray read back
 * afterwards. A stopped recording is handed on through the stop callback, and the service then
 * stays in processing until a job's outcome arrives through onTranscriptionStatus. Time passes
 * only when a test advances the rig's timers, so each delay has to be stepped over explicitly.
 */
#include <gtest/gtest.h>

#include "desktop_test_rig.h"

namespace quillora::test {
namespace {

// The rig is already initialised when a test body starts. Settings changed there take effect only
// through reloadSettings(), and a test that needs another condition at start builds its own rig.
class DictationTest : public ::testing::Test {
protected:
    DesktopRig rig;
    void SetUp() override { rig.init(); }
    // Plays the end of a transcription job. The text has to be in place before the outcome is
    // reported, since the service looks it up by the note, and the final advance lets a paste that
    // waits for its delay happen before the checks.
    void complete(const QString& note, const QString& text) {
        rig.transcripts.insert(note, text);
        rig.service->onTranscriptionStatus(note, QueueJobOutcome::completed);
        rig.timers.advance(DesktopService::pasteDelayMs);
    }
};

// CapsLock must end as it was before a held press, from either starting state.
TEST_F(DictationTest, HeldCapsLockIsRestoredFromBothStartingStates) {
    for (bool initial : {false, true}) {
        SCOPED_TRACE(initial ? "CapsLock on" : "CapsLock off");
        DesktopRig fresh;
        // The press itself toggles the lock. Starting from off, it goes on with the press and a
        // simulated press at the release turns it off again; starting from on, the same steps run
        // the other way round.
        fresh.runner.capsLock = initial;
        fresh.init();
        fresh.startDictation();
        fresh.timers.advance(1500);
        fresh.runner.capsUp();
        // The service reads the lock again a while after restoring it, so the state is compared
        // only once that re-check has run.
        fresh.timers.advance(DesktopService::capsLockRecheckMs);
        EXPECT_EQ(fresh.runner.capsLock, initial);
        EXPECT_EQ(fresh.stopCallbacks, 1);
    }
}

TEST_F(DictationTest, CapsLockDuringAPauseDictationStopsItAndItsReleaseRestores) {
    rig.runner.send("onPauseDown");
    rig.runner.capsDown();
    // The press alone stops the dictation, before any release. The release then only puts back the
    // lock that this press had toggled.
    EXPECT_EQ(rig.stopCallbacks, 1);
    rig.runner.capsUp();
    EXPECT_FALSE(rig.runner.capsLock);
}

TEST_F(DictationTest, ShortPressKeepsItsToggleAndRecordsNothing) {
    rig.runner.capsDown();
    // One millisecond short of the hold time, so the hold timer has not fired when the key is
    // released. The long advance afterwards shows that it does not fire late either.
    rig.timers.advance(DesktopService::holdMs - 1);
    rig.runner.capsUp();
    rig.timers.advance(2000);
    EXPECT_TRUE(rig.runner.capsLock);
    EXPECT_EQ(rig.starts, 0);
    EXPECT_EQ(rig.runner.count("simulateCapsLockPress"), 0);
}

TEST_F(DictationTest, DictatedJobIsCopiedPastedAndSoundPlayedWhenSwitchedOn) {
    rig.settings.rows.insert(QStringLiteral("desktop_sound_notification"), QStringLiteral("true"));
    // init() has already run with the sound off, so the new row has to be loaded, and waited for,
    // before the dictation starts.
    QCoro::waitFor(rig.service->reloadSettings());
    rig.startDictation();
    rig.runner.capsUp();
    complete(QStringLiteral("note-1"), QStringLiteral("hello world"));
    EXPECT_EQ(rig.clipboard, QStringList{QStringLiteral("hello world")});
    EXPECT_EQ(rig.runner.count("simulatePaste"), 1);
    // Fatal, because the next line indexes the first element and must not run on an empty list.
    ASSERT_EQ(rig.runner.soundArguments.size(), 1u);
    const auto* path = rig.runner.soundArguments[0].find("path");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->toString(), std::optional<std::string>("/opt/quillora/data/assets/desktop/notification.wav"));
    EXPECT_EQ(rig.service->trayState(), DesktopState::ready);
}

TEST_F(DictationTest, WindowOrImportedJobIsCopiedButNeverPasted) {
    // No dictation was started, so this note belongs to none: its text is still copied, but a
    // paste would type it into whatever window happens to have the focus.
    complete(QStringLiteral("imported"), QStringLiteral("imported text"));
    EXPECT_EQ(rig.clipboard, QStringList{QStringLiteral("imported text")});
    EXPECT_EQ(rig.runner.count("simulatePaste"), 0);
    EXPECT_EQ(rig.runner.count("playNotificationSound"), 0);  // sound is off by default
}

TEST_F(DictationTest, EmptyTranscriptChangesNothingButTheTray) {
    rig.startDictation();
    rig.runner.capsUp();
    complete(QStringLiteral("note-1"), QString());
    EXPECT_TRUE(rig.clipboard.isEmpty());
    EXPECT_EQ(rig.runner.count("simulatePaste"), 0);
    // Processing ends with the plain ready text, not with the tooltip that reports a copy.
    EXPECT_EQ(rig.tray.toolTip, QStringLiteral("Quillora - Ready"));
}

TEST_F(DictationTest, PasteOnlyFollowsACopy) {
    // Only copying is switched off and the paste setting is left alone. A paste without a fresh
    // copy would insert whatever the clipboard held before.
    rig.settings.rows.insert(QStringLiteral("quick_notes_auto_copy"), QStringLiteral("false"));
    QCoro::waitFor(rig.service->reloadSettings());
    rig.startDictation();
    rig.runner.capsUp();
    complete(QStringLiteral("note-1"), QStringLiteral("text"));
    EXPECT_TRUE(rig.clipboard.isEmpty());
    EXPECT_EQ(rig.runner.count("simulatePaste"), 0);
}

TEST_F(DictationTest, SilentDictationIsDiscardedWithAWarning) {
    rig.startDictation();
    // Low but above zero, which makes it a real reading of silence; a peak of exactly 0 is treated
    // differently, as TooShortForAReadingIsStillHandedOn shows.
    rig.recorder.peak = 0.003;
    rig.runner.capsUp();
    // The recorder is stopped directly and the stop callback is skipped, so no job is queued and
    // the service must not wait in processing for one.
    EXPECT_EQ(rig.stopCallbacks, 0);
    EXPECT_EQ(rig.recorder.stops, 1);
    EXPECT_FALSE(rig.service->isProcessing());
    EXPECT_EQ(rig.errors, QStringList{QStringLiteral("Microphone Muted?|No sound was detected in the recording. "
                                                     "Check that your microphone is not muted.")});
    EXPECT_EQ(rig.tray.toolTip, QStringLiteral("Quillora - No audio detected"));
    rig.timers.advance(DesktopService::warningTooltipMs);
    EXPECT_EQ(rig.tray.toolTip, QStringLiteral("Quillora - Ready"));
    // Hotkeys work again at once.
    rig.startDictation();
    EXPECT_EQ(rig.starts, 2);
}

TEST_F(DictationTest, TooShortForAReadingIsStillHandedOn) {
    rig.startDictation();
    // Zero stands for no reading taken yet, which proves nothing about the microphone, so the
    // recording is kept and goes the normal way.
    rig.recorder.peak = 0;
    rig.runner.capsUp();
    EXPECT_EQ(rig.stopCallbacks, 1);
}

TEST_F(DictationTest, EarlySilenceEndsAMutedRecording) {
    rig.recorder.amplitude = 0.001;
    rig.startDictation();
    rig.timers.advance(DesktopService::earlySilenceDelayMs + 3 * DesktopService::levelReadingGapMs);
    EXPECT_EQ(rig.recorder.readings, 3);
    EXPECT_EQ(rig.recorder.stops, 1);
    EXPECT_FALSE(rig.service->isRecording());
    EXPECT_FALSE(rig.service->isProcessing());
    // Listeners see the same true and false pair as for an ordinary stop, although nothing is
    // handed on.
    EXPECT_EQ(rig.recordingStates, (std::vector<bool>{true, false}));
    rig.timers.advance(DesktopService::capsLockRecheckMs);  // the warning follows the CapsLock restore
    EXPECT_EQ(rig.notifications,
              QStringList{QStringLiteral("Microphone Muted?|No sound detected. Check that your microphone is not muted.")});
    EXPECT_EQ(rig.tray.toolTip, QStringLiteral("Quillora - Microphone muted?"));
    // A press simulated while the key is down would be lost: the lock waits for the release.
    EXPECT_EQ(rig.runner.count("simulateCapsLockPress"), 0);
    // The recording is already over, so this release has nothing left to stop and only restores
    // the lock.
    rig.runner.capsUp();
    EXPECT_EQ(rig.stopCallbacks, 0);
    EXPECT_FALSE(rig.runner.capsLock);
    EXPECT_EQ(rig.runner.count("simulateCapsLockPress"), 1);
}

TEST_F(DictationTest, EarlySilenceWithSoundKeepsRecording) {
    rig.startDictation();
    rig.timers.advance(2000);
    EXPECT_TRUE(rig.service->isRecording());
    // After three readings with sound the check is finished and takes no more, even though the
    // recording goes on.
    EXPECT_EQ(rig.recorder.readings, 3);
}

TEST_F(DictationTest, FailedStartReturnsToReadyAndRestoresCapsLock) {
    rig.startResult = false;
    rig.startDictation();
    EXPECT_FALSE(rig.service->isRecording());
    // Only the end is reported: a start that failed must not show up as a recording first.
    EXPECT_EQ(rig.recordingStates, std::vector<bool>{false});
    EXPECT_EQ(rig.service->trayState(), DesktopState::ready);
    EXPECT_EQ(rig.runner.count("simulateCapsLockPress"), 0) << "not while the key is down";
    rig.runner.capsUp();
    EXPECT_FALSE(rig.runner.capsLock);
    rig.startResult = std::nullopt;  // a null answer counts as a failure too
    // Pause starts without a hold time and leaves CapsLock out of it, so the second failure is
    // seen on its own.
    rig.runner.send("onPauseDown");
    EXPECT_FALSE(rig.service->isRecording());
}

// When the stop queues no job, no queue event would ever end the processing state.
TEST_F(DictationTest, StopThatQueuesNothingReturnsToReadyAtOnce) {
    rig.stopQueues = std::nullopt;
    rig.startDictation();
    rig.runner.capsUp();
    EXPECT_EQ(rig.stopCallbacks, 1);
    EXPECT_FALSE(rig.service->isProcessing());
    EXPECT_EQ(rig.service->trayState(), DesktopState::ready);
    // A new start is refused while processing, so a second one getting through proves that the
    // state really ended.
    rig.startDictation();
    EXPECT_EQ(rig.starts, 2);
}

TEST_F(DictationTest, FailedJobEndsProcessingWithoutCopying) {
    rig.startDictation();
    rig.runner.capsUp();
    // The text is there on purpose: the clipboard stays empty because of the outcome, not because
    // there was nothing to copy.
    rig.transcripts.insert(QStringLiteral("note-1"), QStringLiteral("x"));
    rig.service->onTranscriptionStatus(QStringLiteral("note-1"), QueueJobOutcome::failed);
    EXPECT_FALSE(rig.service->isProcessing());
    EXPECT_TRUE(rig.clipboard.isEmpty());
}

TEST_F(DictationTest, UnknownCapsLockStateTouchesNothing) {
    // Without a known state before the press there is nothing to restore to, and a simulated press
    // could just as well leave the lock the wrong way round.
    rig.runner.capsLockUnknown = true;
    rig.startDictation();
    rig.runner.capsUp();
    EXPECT_EQ(rig.runner.count("simulateCapsLockPress"), 0);
}

TEST_F(DictationTest, QuitDuringARecordingSavesItFirst) {
    rig.startDictation();
    QCoro::waitFor(rig.service->quit());
    // The stop callback has run by the time quit() finishes, so the recording is handed on before
    // the tray goes and the program exits.
    EXPECT_EQ(rig.stopCallbacks, 1);
    EXPECT_TRUE(rig.tray.destroyed);
    EXPECT_EQ(rig.exitCode, 0);
}

TEST_F(DictationTest, ChannelAnswersKnownMethodsAndRejectsOthers) {
    rig.runner.send("onPermissionNeeded");
    ASSERT_TRUE(rig.runner.lastReply && rig.runner.lastReply->isSuccess());
    EXPECT_EQ(rig.tray.toolTip, QStringLiteral("Quillora - The system denied the hotkey access to the keyboard"));
    rig.runner.send("onSomethingElse");
    ASSERT_TRUE(rig.runner.lastReply && rig.runner.lastReply->isError());
    EXPECT_EQ(rig.runner.lastReply->errorCode(), "NOT_IMPLEMENTED");
    // Unlike the held keys, this call works as a switch: the first one starts a dictation and the
    // second stops it.
    rig.runner.send("onHotkeyToggle");
    EXPECT_TRUE(rig.service->isRecording());
    rig.runner.send("onHotkeyToggle");
    EXPECT_EQ(rig.stopCallbacks, 1);
}

// Uses no fixture, because the failures have to be set before init() runs.
TEST(DesktopInit, HookFailureAndMissingMicrophoneLeaveTheServiceUsable) {
    DesktopRig rig;
    rig.runner.hookFails = true;
    rig.recorder.inputDevice = false;
    rig.init();
    EXPECT_TRUE(rig.service->isInitialized());
    EXPECT_EQ(rig.runner.count("startHotkeyListener"), 1);
    EXPECT_EQ(rig.notifications, QStringList{QStringLiteral(
                                     "No Microphone|No microphone detected. Please connect a microphone before recording.")});
    EXPECT_EQ(rig.tray.toolTip, QStringLiteral("Quillora - No microphone detected"));
    // Without a notification service the warning goes to the tray, else to the window.
    DesktopRig quiet;
    quiet.notificationsFail = true;
    quiet.recorder.inputDevice = false;
    quiet.init();
    // This rig's tray shows no messages, so the warning falls through to the window's errors. The
    // next rig lets the tray show it, and the window then stays quiet.
    EXPECT_EQ(quiet.errors.size(), 1);
    DesktopRig trayOnly;
    trayOnly.notificationsFail = true;
    trayOnly.tray.showsMessages = true;
    trayOnly.recorder.inputDevice = false;
    trayOnly.init();
    EXPECT_EQ(trayOnly.tray.messages, QStringList{QStringLiteral(
                                           "No Microphone|No microphone detected. Please connect a microphone before recording.")});
    EXPECT_TRUE(trayOnly.errors.isEmpty());
}

}  // namespace
}  // namespace quillora::test
