#pragma once

#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <qcoro/qcorotask.h>

#include "core/services/desktop/desktop_state.h"
#include "core/utils/life_guard.h"
#include "core/utils/logger.h"
#include "core/utils/timer_waits.h"

namespace quillora {

class L10n;

class DictationRecorder;
class MethodChannel;
class TimerHandle;
class TimerScheduler;

// Turns the runner's key events into one dictation at a time: CapsLock held past the hold
// time, Pause held, or a toggle press starts it; the release, a second press or the window's
// stop button ends it. A recorder that is still starting when the key goes up is stopped as
// soon as it runs. CapsLock is put back to what it was before a hold, and a silent
// microphone ends the dictation early; the lock is put back only once the key is up, as a
// simulated press of a key that is still held is lost. Every dictation handed to the queue
// is remembered until its job ends, so each one's transcript can be pasted, once. What the
// user sees goes out through `Reactions`.
class HoldToTalkMachine {
public:
    // True when the recorder runs; none counts as false.
    using StartCallback = std::function<QCoro::Task<std::optional<bool>>()>;
    // Stops and saves the recording; answers the id of the note it queued for
    // transcription, none when it queued nothing.
    using StopCallback = std::function<QCoro::Task<std::optional<QString>>()>;
    // Stops a recording that is thrown away and removes what it left; never throws.
    using DiscardCallback = std::function<QCoro::Task<void>()>;

    struct Reactions {
        std::function<void(DesktopState)> showState;
        // True when a dictation starts recording, false when it stops or is discarded.
        std::function<void(bool recording)> recordingChanged;
        // A warning in the tray tooltip that goes back to the state's text after a while.
        std::function<void(const QString& toolTip)> showWarningTip;
        // A recording problem shown in the window.
        std::function<void(const QString& title, const QString& message)> reportError;
        // A notification, or the window when none can be shown.
        std::function<QCoro::Task<void>(QString title, QString message)> showMicrophoneError;
        // Appends an event line to the crash log.
        std::function<void(const QString& text)> logEvent;
        // The catalogue of the interface's language at the moment a warning is shown.
        std::function<L10n()> texts;
    };

    static constexpr int holdMs = 500;
    static constexpr int earlySilenceDelayMs = 1000;
    static constexpr int levelReadings = 3;
    static constexpr int levelReadingGapMs = 100;
    static constexpr double silenceThreshold = 0.005;
    static constexpr int capsLockRecheckMs = 100;

    HoldToTalkMachine(MethodChannel* hotkeys, DictationRecorder* recorder, TimerScheduler* timers, Reactions reactions);
    ~HoldToTalkMachine();
    HoldToTalkMachine(const HoldToTalkMachine&) = delete;
    HoldToTalkMachine& operator=(const HoldToTalkMachine&) = delete;

    // Without a discard callback a silent recording is only stopped.
    void setCallbacks(StartCallback onStart, StopCallback onStop, DiscardCallback onDiscard = {});
    // One of the runner's key events; false for a method that is not one.
    bool handleKeyEvent(const std::string& method);
    // The window's stop button for a running dictation.
    void stopFromUi();

    bool isRecording() const { return _isRecording; }
    bool isProcessing() const { return _isProcessing; }
    DesktopState state() const;
    // True for a note a dictation queued whose job has not ended: only such transcripts
    // are pasted.
    bool isDictationNote(const QString& noteId) const;
    // A queue job ended: the processing state is over. True when the job was a dictation's
    // still in flight, which it is no longer: a later event of the same note is no dictation.
    bool endProcessing(const QString& noteId);
    // Stops a running dictation and saves it (queued) before the program leaves.
    QCoro::Task<void> saveBeforeQuit();
    void cancelTimers();

private:
    void _onHotkeyDown();
    void _onHotkeyUp();
    void _onPauseDown();
    void _onPauseUp();
    void _onHotkeyToggle();
    void _onHoldTimerFired();
    QCoro::Task<void> _startRecording();
    QCoro::Task<void> _stopRecording();
    QCoro::Task<void> _runStopCallback();
    QCoro::Task<void> _discardRecording();
    QCoro::Task<void> _checkEarlySilence();
    QCoro::Task<void> _captureCapsLockStateBeforePress();
    QCoro::Task<void> _restoreCapsLockState();
    void _setState(DesktopState state);
    void _recordingChanged(bool recording);
    void _diag(const QString& message);
    // English when no catalogue was given.
    L10n _texts() const;
    bool holdTimerRunning() const;

    MethodChannel* hotkeys_;
    DictationRecorder* recorder_;
    TimerScheduler* timers_;
    Reactions reactions_;
    Logger log_{QStringLiteral("DESKTOP")};
    StartCallback _onStartRecording;
    StopCallback _onStopRecording;
    DiscardCallback _onDiscardRecording;

    bool _isRecording = false;
    bool _isStarting = false;
    bool _stopPending = false;
    bool _isProcessing = false;
    bool _holdActive = false;
    // CapsLock is down as the runner reported it.
    bool _capsLockHeld = false;
    std::optional<bool> _capsLockStateBeforePress;
    std::shared_ptr<TimerHandle> _holdTimer;
    std::shared_ptr<TimerHandle> _silenceTimer;
    QSet<QString> dictationsInFlight_;
    // The coroutines' timer waits: the machine's end resumes them, and their tokens tell
    // them it is gone.
    TimerWaits waits_{timers_};
    LifeGuard guard_;
};

}  // namespace quillora
