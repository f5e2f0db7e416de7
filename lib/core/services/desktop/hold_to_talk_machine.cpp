/*
 * Carries a dictation through starting, recording and processing, driven by key events and the
 * window's stop button. The key handlers set flags and launch coroutines, which QCoro runs at once
 * up to their first suspension, so flags changed before a `co_await` are in place when the handler
 * returns. `_isStarting`, `_isRecording` and `_isProcessing` decide what an event does, while
 * `_holdActive` means that a release must stop the recording. A note queued by the stop keeps
 * processing on until `endProcessing`. After a suspension the coroutines check a life token, or
 * the result of a delay, before they touch members.
 */
#include "core/services/desktop/hold_to_talk_machine.h"

#include <exception>

#include "core/platform/method_channel.h"
#include "core/services/desktop/dictation_recorder.h"
#include "core/utils/exception_text.h"
#include "core/services/desktop/runner_reply.h"
#include "core/utils/timer_scheduler.h"
#include "core/utils/trace_marks.h"
#include "l10n/l10n.h"
#include "l10n/l10n_delegate.h"

namespace quillora {

// The pointers are kept but not owned. `hotkeys` and `recorder` may be null and are checked before
// use; `timers` is used without a check and must not be null.
HoldToTalkMachine::HoldToTalkMachine(MethodChannel* hotkeys, DictationRecorder* recorder, TimerScheduler* timers,
                                     Reactions reactions)
    : hotkeys_(hotkeys), recorder_(recorder), timers_(timers), reactions_(std::move(reactions)) {}

HoldToTalkMachine::~HoldToTalkMachine() {
    // The guard ends before the waits: ending the waits resumes suspended coroutines, and these
    // must already find the machine gone, or they would go on using members that are being
    // destroyed.
    guard_.end();
    cancelTimers();
    waits_.end();
}

void HoldToTalkMachine::setCallbacks(StartCallback onStart, StopCallback onStop, DiscardCallback onDiscard) {
    _onStartRecording = std::move(onStart);
    _onStopRecording = std::move(onStop);
    _onDiscardRecording = std::move(onDiscard);
}

// An event that changes nothing, such as a toggle during processing, still answers true; false
// means the name matched no key event.
bool HoldToTalkMachine::handleKeyEvent(const std::string& m) {
    if (m == "onHotkeyDown") _onHotkeyDown();
    else if (m == "onHotkeyUp") _onHotkeyUp();
    else if (m == "onHotkeyToggle") _onHotkeyToggle();
    else if (m == "onPauseDown") _onPauseDown();
    else if (m == "onPauseUp") _onPauseUp();
    else return false;
    return true;
}

DesktopState HoldToTalkMachine::state() const {
    return _isRecording ? DesktopState::recording : _isProcessing ? DesktopState::processing : DesktopState::ready;
}

bool HoldToTalkMachine::isDictationNote(const QString& noteId) const { return dictationsInFlight_.contains(noteId); }

// The flag is cleared whatever the note, while the answer depends on the id: with `n1` in flight,
// the end of `n2` gives false, the first end of `n1` true and a second one false. Showing the new
// state is left to the caller.
bool HoldToTalkMachine::endProcessing(const QString& noteId) {
    _isProcessing = false;
    return dictationsInFlight_.remove(noteId);
}

// Touches the timers alone: the recording flags stay as they are, and coroutines that are already
// waiting go on.
void HoldToTalkMachine::cancelTimers() {
    if (_holdTimer) _holdTimer->cancel();
    _holdTimer.reset();
    if (_silenceTimer) _silenceTimer->cancel();
    _silenceTimer.reset();
}

bool HoldToTalkMachine::holdTimerRunning() const { return _holdTimer && _holdTimer->isActive(); }

void HoldToTalkMachine::_onHotkeyDown() {
    // Set ahead of the branches, because `_restoreCapsLockState` puts off its work while the key
    // is down.
    _capsLockHeld = true;
    if (_isRecording || _isStarting) {
        _diag(QStringLiteral("hotkeyDown while recording -> stop (fail-safe)"));
        // With the hold cleared, the release of this press does not stop a second time but falls
        // through to the branch that restores the lock.
        _holdActive = false;
        _stopRecording();
        // This press toggled CapsLock as well; its release puts it back.
        _captureCapsLockStateBeforePress();
        return;
    }
    // While a transcription runs a hold starts nothing, but it is still told from a tap:
    // its release puts the lock back, a tap keeps its toggle.
    if (holdTimerRunning()) return;
    _holdActive = false;
    _captureCapsLockStateBeforePress();
    // The hold time is spent readying the recorder, should the key stay down.
    if (recorder_ && !_isProcessing) recorder_->prepare();
    // A timer still running at the release marks a tap: up after 300 ms cancels it, up after 700
    // ms finds it gone and, unless a transcription was running, the dictation begun.
    _holdTimer = timers_->start(holdMs, [this] { _onHoldTimerFired(); });
}

void HoldToTalkMachine::_onHoldTimerFired() {
    TraceMarks::mark("app: hold time over");
    // Dropped first, so the release no longer takes this press for a tap. If processing ends the
    // method here, `_holdActive` stays false and the release just restores the lock.
    _holdTimer.reset();
    if (_isProcessing) return;
    _holdActive = true;
    _startRecording();
}

void HoldToTalkMachine::_onHotkeyUp() {
    TraceMarks::mark("app: CapsLock up");
    _diag(QStringLiteral("hotkeyUp active=%1 recording=%2").arg(boolText(_holdActive), boolText(_isRecording)));
    _capsLockHeld = false;
    if (holdTimerRunning()) {
        // A short press: CapsLock keeps the toggle the user asked for.
        _holdTimer->cancel();
        _holdTimer.reset();
        // Forgetting the saved state is what keeps the toggle, as a restore without it returns at
        // once.
        _capsLockStateBeforePress.reset();
    } else if (_holdActive) {
        _holdActive = false;
        // The stop is not awaited, so the lock is put back without waiting for the recording to be
        // saved.
        _stopRecording();
        _restoreCapsLockState();
    } else if (_capsLockStateBeforePress) {
        // Reached when the lock was flipped but no hold is active: after a press that stopped a
        // recording, a hold during processing, a failed start or an early end for silence.
        _restoreCapsLockState();
    }
}

void HoldToTalkMachine::_onPauseDown() {
    if (_isRecording || _isStarting) {
        _diag(QStringLiteral("pauseDown while recording -> stop (fail-safe)"));
        _holdActive = false;
        _stopRecording();
        return;
    }
    if (_isProcessing) return;
    // Set before the start, so a release that comes while the recorder is still starting reaches
    // `_stopRecording`, which notes it as pending. Pause has no hold time and captures no lock
    // state.
    _holdActive = true;
    _startRecording();
}

void HoldToTalkMachine::_onPauseUp() {
    _diag(QStringLiteral("pauseUp active=%1 recording=%2").arg(boolText(_holdActive), boolText(_isRecording)));
    if (_holdActive) {
        _holdActive = false;
        _stopRecording();
    }
}

// No hold is involved, so it takes another toggle to end the recording. A toggle during a start
// goes to `_startRecording` and is dropped there.
void HoldToTalkMachine::_onHotkeyToggle() {
    if (_isProcessing) return;
    if (_isRecording) _stopRecording();
    else _startRecording();
}

L10n HoldToTalkMachine::_texts() const {
    return reactions_.texts ? reactions_.texts() : lookupL10n(QStringLiteral("en"));
}

void HoldToTalkMachine::stopFromUi() {
    _diag(QStringLiteral("stop requested from UI"));
    _holdActive = false;
    _stopRecording();
}

// `_isStarting` bars a second start while the callback is awaited. A callback that is unset,
// throws, or answers none or false counts as a failed start.
QCoro::Task<void> HoldToTalkMachine::_startRecording() {
    if (_isRecording || _isStarting) co_return;
    const LifeToken alive = guard_.token();
    _isStarting = true;
    _stopPending = false;
    bool started = false;
    if (_onStartRecording) {
        try {
            started = (co_await _onStartRecording()).value_or(false);
        } catch (...) {
            if (alive) log_.debug(QStringLiteral("Recording start failed: ") + exceptionText(std::current_exception()));
        }
    }
    if (!alive) co_return;
    _isStarting = false;
    _diag(QStringLiteral("start started=%1 stopPending=%2").arg(boolText(started), boolText(_stopPending)));
    if (!started) {
        _stopPending = false;
        _isRecording = false;
        // The key may still be down after a failed start. Its release then skips the stop and
        // restores the lock, since the restore below does nothing while the key is held.
        _holdActive = false;
        _recordingChanged(false);
        _setState(DesktopState::ready);
        co_await _restoreCapsLockState();
        co_return;
    }
    if (_stopPending) {
        // The key went up while the recorder was starting.
        _stopPending = false;
        // `_stopRecording` ignores calls while this is false, so it is set just for that call. The
        // recording state is not shown; the reactions go straight to processing.
        _isRecording = true;
        _stopRecording();
        co_return;
    }
    _isRecording = true;
    _setState(DesktopState::recording);
    _recordingChanged(true);
    if (_silenceTimer) _silenceTimer->cancel();
    _silenceTimer = timers_->start(earlySilenceDelayMs, [this] { _checkEarlySilence(); });
}

// The flags switch before the first suspension, so a second stop that arrives during the save
// finds no recording and is ignored.
QCoro::Task<void> HoldToTalkMachine::_stopRecording() {
    if (_isStarting) {
        _stopPending = true;
        co_return;
    }
    if (!_isRecording) {
        _diag(QStringLiteral("stop ignored (not recording)"));
        co_return;
    }
    // The file is finished in the background while the tray and the window show the stop.
    if (recorder_) recorder_->endCapture();
    _diag(QStringLiteral("stop"));
    if (_silenceTimer) _silenceTimer->cancel();
    _silenceTimer.reset();
    _isRecording = false;
    _isProcessing = true;
    _setState(DesktopState::processing);
    _recordingChanged(false);

    // With the threshold at 0.005, a peak of 0.003 is thrown away and 0.005 itself is kept.
    // Without a recorder the peak counts as 0 and the stop callback still runs.
    const double peak = recorder_ ? recorder_->peakLevel() : 0.0;
    if (peak > 0 && peak < silenceThreshold) {
        _isProcessing = false;
        _setState(DesktopState::ready);
        // Not awaited, so the warnings below do not wait for the discard, which catches its own
        // errors.
        _discardRecording();
        const L10n texts = _texts();
        if (reactions_.reportError) reactions_.reportError(texts.microphoneMutedTitle(), texts.silentRecordingMessage());
        if (reactions_.showWarningTip) reactions_.showWarningTip(texts.trayTooltipNoAudio());
        co_return;
    }
    // A peak of 0 means the recording was too short for a reading: keep it.
    co_await _runStopCallback();
}

// A callback that throws leaves no id and is treated like one that queued nothing: processing ends
// here instead of in `endProcessing`.
QCoro::Task<void> HoldToTalkMachine::_runStopCallback() {
    const LifeToken alive = guard_.token();
    std::optional<QString> queuedNote;
    try {
        if (_onStopRecording) queuedNote = co_await _onStopRecording();
    } catch (...) {
        if (alive) log_.debug(QStringLiteral("Recording stop failed: ") + exceptionText(std::current_exception()));
    }
    if (!alive) co_return;
    if (queuedNote) {
        dictationsInFlight_.insert(*queuedNote);
        co_return;
    }
    // Nothing was queued, so no queue event will ever end the processing state.
    if (_isProcessing && !_isRecording) {
        // The condition is read after the wait, because another job's end may have cleared the
        // flag and a new recording may have begun meanwhile.
        _isProcessing = false;
        _setState(state());
    }
}

QCoro::Task<void> HoldToTalkMachine::_discardRecording() {
    const LifeToken alive = guard_.token();
    try {
        if (_onDiscardRecording) {
            co_await _onDiscardRecording();
        } else if (recorder_) {
            const auto path = co_await recorder_->stopRecording();
            if (alive) log_.debug(QStringLiteral("Silent recording stopped: ") + path.value_or(QStringLiteral("(no file)")));
        }
    } catch (...) {
        if (alive) log_.debug(QStringLiteral("Stopping a silent recording failed: ") + exceptionText(std::current_exception()));
    }
}

// Runs 1000 ms after the start and takes three readings, each followed by a 100 ms wait, so the
// verdict falls about 1.3 s into the recording.
QCoro::Task<void> HoldToTalkMachine::_checkEarlySilence() {
    _silenceTimer.reset();
    if (!_isRecording || _isProcessing || !recorder_) co_return;
    const LifeToken alive = guard_.token();
    try {
        for (int i = 0; i < levelReadings; ++i) {
            // The key may have gone up during a wait. `_stopRecording` then deals with the
            // recording, and this check must not throw it away as well.
            if (!_isRecording) co_return;
            // The returned level is unused: the reading counts because it raises the peak compared
            // after the loop. One loud moment is enough to keep the recording.
            co_await recorder_->getAmplitude();
            if (!alive) co_return;
            co_await waits_.delay(levelReadingGapMs);
            if (!alive) co_return;
        }
        if (!_isRecording || recorder_->peakLevel() >= silenceThreshold) co_return;
        co_await _discardRecording();
        if (!alive) co_return;
        _isRecording = false;
        _holdActive = false;
        _isProcessing = false;
        _recordingChanged(false);
        _setState(DesktopState::ready);
        co_await _restoreCapsLockState();
        if (!alive) co_return;
        const L10n texts = _texts();
        if (reactions_.showMicrophoneError) {
            const QString title = texts.microphoneMutedTitle();
            const QString message = texts.earlySilenceMessage();
            // The tooltip warning comes after this message, and is skipped when showing the
            // message throws.
            co_await reactions_.showMicrophoneError(title, message);
            if (!alive) co_return;
        }
        if (reactions_.showWarningTip) reactions_.showWarningTip(texts.trayTooltipMicrophoneMuted());
    } catch (...) {
        if (alive) log_.debug(QStringLiteral("Early silence check failed: ") + exceptionText(std::current_exception()));
    }
}

// Works back from the state after the press: a reply of on means the lock was off before, so false
// is stored. A failed query clears the value, leaving nothing to restore.
QCoro::Task<void> HoldToTalkMachine::_captureCapsLockStateBeforePress() {
    if (!hotkeys_) co_return;
    const LifeToken alive = guard_.token();
    const auto reply = co_await hotkeys_->invokeMethod(std::string("getCapsLockState"));
    if (!alive) co_return;
    if (reply.isSuccess()) {
        // The runner answers after the press has toggled the lock.
        if (const auto state = boolReply(reply)) _capsLockStateBeforePress = !*state;
    } else {
        _capsLockStateBeforePress.reset();
    }
}

QCoro::Task<void> HoldToTalkMachine::_restoreCapsLockState() {
    if (!_capsLockStateBeforePress || !hotkeys_) co_return;
    // A press simulated while the user still holds the key is dropped (X) or not a press at
    // all, and the release would leave the lock flipped: the release restores it instead.
    if (_capsLockHeld) {
        log_.debug(QStringLiteral("CapsLock restore waits for the release"));
        co_return;
    }
    const LifeToken alive = guard_.token();
    const auto reply = co_await hotkeys_->invokeMethod(std::string("getCapsLockState"));
    if (!alive) co_return;
    // Taken and cleared after the reply, so of two overlapping restores the later one finds no
    // target and presses nothing. A failed read uses the target up too.
    const auto target = _capsLockStateBeforePress;
    _capsLockStateBeforePress.reset();
    if (!reply.isSuccess()) {
        log_.debug(QStringLiteral("Reading CapsLock failed: ") + responseText(reply));
        co_return;
    }
    const auto current = boolReply(reply);
    // A press flips the lock, so it is sent just when the states differ: target off and current on
    // needs one press, off and off none.
    if (!current || !target || *current == *target) co_return;
    const auto pressed = co_await hotkeys_->invokeMethod(std::string("simulateCapsLockPress"));
    if (!alive) co_return;
    if (!pressed.isSuccess()) {
        log_.debug(QStringLiteral("Simulating CapsLock failed: ") + responseText(pressed));
        co_return;
    }
    // False means the wait was cut short by the machine's end. The state read afterwards goes to
    // the log and corrects nothing.
    const bool timeUp = co_await waits_.delay(capsLockRecheckMs);
    if (!timeUp) co_return;
    const auto after = boolReply(co_await hotkeys_->invokeMethod(std::string("getCapsLockState")));
    if (!alive) co_return;
    log_.debug(QStringLiteral("CapsLock after restore: ") + (after ? boolText(*after) : "unknown"));
}

QCoro::Task<void> HoldToTalkMachine::saveBeforeQuit() {
    const LifeToken alive = guard_.token();
    // Gives a start in progress up to 50 waits of 100 ms, five seconds in all; if it is still
    // starting then, the method returns without a stop.
    for (int waited = 0; _isStarting && waited < 50; ++waited) {
        const bool timeUp = co_await waits_.delay(100);
        if (!timeUp) co_return;
    }
    if (!_isRecording || _isStarting) co_return;
    _diag(QStringLiteral("quit while recording -> stop and save"));
    if (_silenceTimer) _silenceTimer->cancel();
    // Unlike in `_stopRecording`, no level is checked and processing is not entered. The note id
    // the callback answers is dropped, so the note does not count as a dictation in flight.
    _isRecording = false;
    _holdActive = false;
    _recordingChanged(false);
    try {
        if (_onStopRecording) co_await _onStopRecording();
    } catch (...) {
        if (alive) log_.debug(QStringLiteral("Saving the dictation at quit failed: ") + exceptionText(std::current_exception()));
    }
}

void HoldToTalkMachine::_setState(DesktopState state) {
    if (reactions_.showState) reactions_.showState(state);
}

void HoldToTalkMachine::_recordingChanged(bool recording) {
    if (reactions_.recordingChanged) reactions_.recordingChanged(recording);
}

// The prefix is added for the event line alone; the debug log gets the bare message.
void HoldToTalkMachine::_diag(const QString& message) {
    log_.debug(message);
    if (reactions_.logEvent) reactions_.logEvent(QStringLiteral("desktop-rec: ") + message);
}

}  // namespace quillora
