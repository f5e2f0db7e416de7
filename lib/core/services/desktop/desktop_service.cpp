/*
 * Ties the hotkey channel, the recorder, the tray and the outcomes of transcription jobs into
 * hold-to-talk dictation. Key events go to the state machine, which reports back through reactions
 * that update the tray, emit signals and raise warnings. A finished transcript goes to the
 * clipboard and, for a dictation, is pasted, as the settings allow. refreshTexts and the Wayland
 * notice do nothing until init has succeeded. After a wait, a life token tells whether the service
 * still exists before its members are used again.
 */
#include "core/services/desktop/desktop_service.h"

#include <exception>
#include <stdexcept>

#include "core/services/desktop/desktop_settings_store.h"
#include "core/services/desktop/dictation_recorder.h"
#include "core/utils/exception_text.h"
#include "core/services/desktop/runner_reply.h"
#include "core/services/desktop/tray_icon.h"
#include "core/utils/timer_scheduler.h"
#include "core/utils/trace_marks.h"
#include "l10n/l10n.h"

namespace quillora {

// The tray and the machine need each other, so each reaches the other through lambdas that look it
// up when called, not during construction.
DesktopService::DesktopService(DesktopServiceDependencies dependencies, QObject* parent)
    : QObject(parent),
      deps_(std::move(dependencies)),
      tray_(deps_, [this] { return machine_.state(); }, [this] { quit(); }),
      machine_(deps_.hotkeys, deps_.recorder, deps_.timers, _machineReactions()) {}

DesktopService::~DesktopService() {
    guard_.end();
    waits_.end();
}

HoldToTalkMachine::Reactions DesktopService::_machineReactions() {
    HoldToTalkMachine::Reactions reactions;
    reactions.showState = [this](DesktopState state) { tray_.showState(state); };
    reactions.recordingChanged = [this](bool recording) { emit recordingStateChanged(recording); };
    reactions.showWarningTip = [this](const QString& toolTip) {
        tray_.setToolTip(toolTip);
        tray_.resetToolTipLater(warningTooltipMs);
    };
    // The handler is looked up at each error, so one set or replaced after construction is the one
    // called.
    reactions.reportError = [this](const QString& title, const QString& message) {
        if (onRecordingError) onRecordingError(title, message);
    };
    reactions.showMicrophoneError = [this](QString title, QString message) {
        return _showMicrophoneError(std::move(title), std::move(message));
    };
    reactions.logEvent = deps_.logEvent;
    reactions.texts = [this] { return tray_.texts(); };
    return reactions;
}

QCoro::Task<void> DesktopService::init(StartCallback onStart, StopCallback onStop, DiscardCallback onDiscard) {
    if (_isInitialized) {
        log_.debug(QStringLiteral("init called again; already initialized"));
        co_return;
    }
    machine_.setCallbacks(std::move(onStart), std::move(onStop), std::move(onDiscard));
    const LifeToken alive = guard_.token();
    try {
        auto loading = tray_.loadSettings();
        const bool loaded = co_await loading;
        if (!loaded || !alive) co_return;
        tray_.setupWindow();
        tray_.setupTray();
        co_await _initHotkeys();
        if (!alive) co_return;
        co_await _checkMicrophoneAtStartup();
        if (!alive) co_return;
        // A refused hotkey listener or a missing microphone still counts as initialized, since
        // those steps deal with it themselves. Settings that did not load, or an error caught
        // below, leave this false, and init may then be called again.
        _isInitialized = true;
    } catch (...) {
        if (alive) log_.debug(QStringLiteral("Desktop service init failed: ") + exceptionText(std::current_exception()));
    }
}

QCoro::Task<void> DesktopService::reloadSettings() {
    const LifeToken alive = guard_.token();
    auto loading = tray_.loadSettings();
    const bool loaded = co_await loading;
    // The menu is updated only when the settings loaded; after a failed load it stays as it is.
    if (loaded && alive) tray_.updateMenu();
}

QCoro::Task<void> DesktopService::_initHotkeys() {
    if (deps_.unregisterAllHotkeys) deps_.unregisterAllHotkeys();
    if (!deps_.hotkeys) co_return;
    // The handler is in place before the listener starts, so the first key event already has
    // somewhere to go.
    deps_.hotkeys->setMethodCallHandler([this](MethodCall call) { return handleHotkeyCall(std::move(call)); });
    // Arguments built outside the co_await: g++ 12 rejects string literals in there.
    EncodableValue arguments(EncodableMap{{EncodableValue(std::string("hotkey")), EncodableValue(std::string("caps_lock"))}});
    const LifeToken alive = guard_.token();
    const auto reply = co_await deps_.hotkeys->invokeMethod(std::string("startHotkeyListener"), std::move(arguments));
    if (!alive) co_return;
    // Without the hook the application still works, only hotkey dictation is gone.
    if (!reply.isSuccess()) log_.debug(QStringLiteral("Hotkey listener failed: ") + responseText(reply));
}

QCoro::Task<void> DesktopService::_checkMicrophoneAtStartup() {
    if (!deps_.recorder) co_return;
    const LifeToken alive = guard_.token();
    try {
        const bool hasDevice = co_await deps_.recorder->hasInputDevice();
        if (!hasDevice && alive) {
            const L10n texts = tray_.texts();
            tray_.setMicrophoneMissing(true);
            co_await _showMicrophoneError(texts.noMicrophoneTitle(), texts.noMicrophoneMessage());
        }
    } catch (...) {
        if (alive) log_.debug(QStringLiteral("Microphone check failed: ") + exceptionText(std::current_exception()));
    }
}

QCoro::Task<MethodResponse> DesktopService::handleHotkeyCall(MethodCall call) {
    const auto& m = call.method;
    // The machine looks first, and its answer says whether it took the call; only calls it
    // declines go on to the checks below.
    if (machine_.handleKeyEvent(m)) co_return MethodResponse::success(EncodableValue(true));
    if (m == "onPermissionNeeded") {
        // This build's runners never ask; a runner whose system withholds the key hook would.
        tray_.setToolTip(tray_.texts().trayTooltipKeyboardAccessDenied());
        co_return MethodResponse::success(EncodableValue(true));
    }
    co_return MethodResponse::error("NOT_IMPLEMENTED", "Unknown method " + m);
}

void DesktopService::stopRecordingFromUi() { machine_.stopFromUi(); }

void DesktopService::refreshTexts() {
    if (_isInitialized) tray_.refreshTexts();
}

QCoro::Task<void> DesktopService::noticeWaylandSession(QString title, QString body) {
    static const QString shownKey = QStringLiteral("wayland_notice_shown");
    if (!deps_.waylandSession || !_isInitialized) co_return;
    const LifeToken alive = guard_.token();
    try {
        bool shown = false;
        if (deps_.settings) {
            const std::optional<QString> stored = co_await deps_.settings->readSetting(shownKey);
            // Only the exact text "true" counts as shown; a missing value or any other text lets
            // the notice appear.
            shown = stored == std::optional<QString>("true");
        }
        if (shown) co_return;
        if (!alive) co_return;
        // The tray is tried first, then a notification. With neither, the throw skips the write
        // below, so the notice is marked as shown only after one of them has taken it.
        if (!deps_.tray || !deps_.tray->showMessage(title, body)) {
            if (!deps_.showNotification) throw std::runtime_error("neither a tray message nor a notification");
            co_await deps_.showNotification(title, body);
            if (!alive) co_return;
        }
        if (deps_.settings) co_await deps_.settings->writeSetting(shownKey, QStringLiteral("true"));
    } catch (...) {
        // Not told this time: the next start tries again.
        if (alive) log_.debug(QStringLiteral("Wayland notice not shown: ") + exceptionText(std::current_exception()));
    }
}

QCoro::Task<void> DesktopService::_showMicrophoneError(QString title, QString message) {
    const LifeToken alive = guard_.token();
    try {
        // Throwing here puts a missing service on the same path as a failing one: logged, then on
        // to the fallbacks below.
        if (!deps_.showNotification) throw std::runtime_error("no notification service");
        co_await deps_.showNotification(title, message);
        co_return;
    } catch (...) {
        if (!alive) co_return;
        log_.debug(QStringLiteral("Microphone warning not notified: ") + exceptionText(std::current_exception()));
    }
    // Without a notification service the warning goes to the tray icon, else to the window.
    if (deps_.tray && deps_.tray->showMessage(title, message)) co_return;
    if (onRecordingError) {
        onRecordingError(title, message);
        co_return;
    }
    log_.warning(QStringLiteral("Microphone warning could not be shown: ") + title + QStringLiteral(" - ") + message);
}

void DesktopService::onTranscriptionStatus(const QString& noteId, QueueJobOutcome outcome) {
    const bool isDictation = machine_.isDictationNote(noteId);
    if (outcome == QueueJobOutcome::transcribed) {
        // The read starts now, ahead of the completed outcome, and waits here for _transcriptOf to
        // pick it up. There is one slot, so the read for a later dictation replaces this one.
        if (isDictation && deps_.readTranscript) earlyRead_ = EarlyRead{noteId, deps_.readTranscript(noteId)};
        return;
    }
    if (outcome == QueueJobOutcome::other) return;
    // A job that ended in another way will not ask for its transcript, so its early read is
    // dropped; a read for a different note stays.
    if (outcome != QueueJobOutcome::completed && earlyRead_ && earlyRead_->noteId == noteId) earlyRead_.reset();
    // A cancelled job that was no dictation leaves the machine and the tray alone.
    if (outcome == QueueJobOutcome::cancelled && !isDictation) return;
    // The answer becomes pasteAllowed, so a note the machine was not processing can be copied but
    // is not pasted.
    const bool dictationInFlight = machine_.endProcessing(noteId);
    tray_.showState(machine_.state());
    if (outcome == QueueJobOutcome::completed) _onTranscriptionComplete(noteId, dictationInFlight);
}

// Started without being awaited, so it takes the id by value and catches its own errors: no caller
// would see them.
QCoro::Task<void> DesktopService::_onTranscriptionComplete(QString noteId, bool pasteAllowed) {
    const LifeToken alive = guard_.token();
    try {
        if (!deps_.readTranscript) co_return;
        TraceMarks::mark("desktop: job completed");
        const auto transcript = co_await _transcriptOf(noteId);
        TraceMarks::mark("desktop: transcript read");
        if (!alive || !transcript || transcript->isEmpty()) co_return;
        // Pasting depends on copying: with auto copy off, auto paste is not tried either.
        if (tray_.autoCopy()) {
            if (deps_.setClipboardText) deps_.setClipboardText(*transcript);
            TraceMarks::mark("desktop: clipboard set");
            // Ctrl+V goes to whatever window has the focus: only a dictation asked for that.
            if (tray_.autoPaste() && pasteAllowed) _performAutoPaste();
            tray_.setToolTip(tray_.texts().trayTooltipCopied());
        }
        co_await tray_.playNotificationSound();
        if (alive) tray_.resetToolTipLater(completionTooltipMs);
    } catch (...) {
        if (alive) log_.debug(QStringLiteral("Completion reaction failed: ") + exceptionText(std::current_exception()));
    }
}

QCoro::Task<std::optional<QString>> DesktopService::_transcriptOf(QString noteId) {
    // With an early read held for note A, completion of A uses that read, while completion of B
    // reads afresh and leaves A's in place.
    if (earlyRead_ && earlyRead_->noteId == noteId) {
        // Taken out of the slot before the wait, so another early read can move in meanwhile and
        // this one is awaited only once.
        QCoro::Task<std::optional<QString>> reading = std::move(earlyRead_->read);
        earlyRead_.reset();
        co_return co_await std::move(reading);
    }
    co_return co_await deps_.readTranscript(noteId);
}

QCoro::Task<void> DesktopService::_performAutoPaste() {
    TraceMarks::mark("desktop: paste wait begins");
    const bool timeUp = co_await waits_.delay(pasteDelayMs);
    // False means the delay did not run its course, so the coroutine leaves without touching a
    // member.
    if (!timeUp) co_return;
    TraceMarks::mark("desktop: paste wait over");
    if (!deps_.hotkeys) co_return;
    const LifeToken alive = guard_.token();
    const auto reply = co_await deps_.hotkeys->invokeMethod(std::string("simulatePaste"));
    // Anything but a definite true counts as unconfirmed, including a reply that holds no bool.
    if (alive && boolReply(reply) != std::optional<bool>(true)) log_.debug(QStringLiteral("Paste not confirmed; text stays on the clipboard"));
}

void DesktopService::showWindow() { tray_.showWindow(); }

void DesktopService::hideWindow() { tray_.hideWindow(); }

void DesktopService::toggleWindow() { tray_.toggleWindow(); }

QCoro::Task<void> DesktopService::dispose() {
    machine_.cancelTimers();
    // A second call only cancels the timers: clearing the flag below keeps the tray and hotkeys
    // from being released twice, and lets init run again.
    if (_isInitialized) {
        tray_.release();
        if (deps_.unregisterAllHotkeys) deps_.unregisterAllHotkeys();
    }
    _isInitialized = false;
    co_return;
}

QCoro::Task<void> DesktopService::quit() {
    // A dictation under way is kept: stop, save and queue it before leaving.
    const LifeToken alive = guard_.token();
    co_await machine_.saveBeforeQuit();
    if (!alive) co_return;
    // Tray and hotkeys are released only once the save is over, and the process exits last.
    co_await dispose();
    if (deps_.exitProcess) deps_.exitProcess(0);
}

}  // namespace quillora
