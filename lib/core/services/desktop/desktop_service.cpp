#include "core/services/desktop/desktop_service.h"

#include <exception>

#include "core/services/desktop/exception_text.h"

#include "core/services/desktop/desktop_settings_store.h"
#include "core/services/desktop/desktop_window.h"
#include "core/services/desktop/dictation_recorder.h"
#include "core/services/desktop/timer_scheduler.h"
#include "core/services/desktop/tray_hint_strings.h"
#include "core/services/desktop/tray_icon.h"

namespace quillora {
namespace {

const QString kReadyTip = QStringLiteral("Quillora - Ready");
const QString kMutedTitle = QStringLiteral("Microphone Muted?");

const char* boolText(bool value) { return value ? "true" : "false"; }

QString responseText(const MethodResponse& response) {
    if (response.isNotImplemented()) return QStringLiteral("not implemented");
    return QString::fromStdString(response.errorCode()) + QStringLiteral(": ") +
           QString::fromStdString(response.errorMessage().value_or(""));
}

// The runner's answer as a bool, none for null or anything else.
std::optional<bool> boolReply(const MethodResponse& response) {
    if (!response.isSuccess()) return std::nullopt;
    if (const bool* value = response.value().getIf<bool>()) return *value;
    return std::nullopt;
}

// A recorder stop nobody waits for; only its outcome is logged.
QCoro::Task<void> stopRecorderDetached(DictationRecorder* recorder, Logger log) {
    try {
        const auto path = co_await recorder->stopRecording();
        log.debug(QStringLiteral("Silent recording stopped: ") + path.value_or(QStringLiteral("(no file)")));
    } catch (...) {
        log.debug(QStringLiteral("Stopping a silent recording failed: ") + exceptionText(std::current_exception()));
    }
}

struct TrayStateLook {
    const char* icon;
    const char* tooltip;
};

TrayStateLook lookOf(DesktopState state) {
    switch (state) {
    case DesktopState::recording: return {"icon_recording.ico", "Quillora - Recording..."};
    case DesktopState::processing: return {"icon_processing.ico", "Quillora - Processing..."};
    case DesktopState::ready: break;
    }
    return {"icon_ready.ico", "Quillora - Ready"};
}

}  // namespace

DesktopService::DesktopService(DesktopServiceDependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)) {}

DesktopService::~DesktopService() {
    if (_holdTimer) _holdTimer->cancel();
    if (_silenceTimer) _silenceTimer->cancel();
    if (tooltipTimer_) tooltipTimer_->cancel();
}

QCoro::Task<void> DesktopService::init(StartCallback onStart, StopCallback onStop) {
    if (_isInitialized) {
        log_.debug(QStringLiteral("init called again; already initialized"));
        co_return;
    }
    _onStartRecording = std::move(onStart);
    _onStopRecording = std::move(onStop);
    try {
        co_await _loadSettings();
        _setupWindow();
        _setupTray();
        co_await _initHotkeys();
        co_await _checkMicrophoneAtStartup();
        _isInitialized = true;
    } catch (...) {
        log_.debug(QStringLiteral("Desktop service init failed: ") + exceptionText(std::current_exception()));
    }
}

QCoro::Task<void> DesktopService::_loadSettings() {
    if (!deps_.settings) co_return;
    // Copying and pasting are on unless switched off; the others only when switched on.
    auto read = [this](QString key, bool whenAbsent) -> QCoro::Task<bool> {
        const auto value = co_await deps_.settings->readSetting(key);
        if (!value) co_return whenAbsent;
        co_return whenAbsent ? *value != QStringLiteral("false") : *value == QStringLiteral("true");
    };
    _autoCopy = co_await read(QStringLiteral("quick_notes_auto_copy"), true);
    _autoPaste = co_await read(QStringLiteral("desktop_auto_paste"), true);
    _soundNotification = co_await read(QStringLiteral("desktop_sound_notification"), false);
    _useLightIcons = co_await read(QStringLiteral("desktop_light_icons"), false);
    _tagAudioEvents = co_await read(QStringLiteral("desktop_tag_audio_events"), false);
}

QCoro::Task<void> DesktopService::reloadSettings() {
    co_await _loadSettings();
    _updateTrayMenu();
}

void DesktopService::_setupWindow() {
    if (!deps_.window) return;
    deps_.window->configure(QStringLiteral("Quillora"), QSize(900, 700), QSize(600, 500));
    if (deps_.startInTray) {
        deps_.window->hide();
        _isWindowVisible = false;
    } else {
        deps_.window->show();
        deps_.window->focus();
        _isWindowVisible = true;
    }
    deps_.window->setCloseHandler([this] { hideWindow(); });
}

void DesktopService::_setupTray() {
    if (!deps_.tray) return;
    _updateTrayState(DesktopState::ready);
    _updateTrayMenu();
    deps_.tray->setPrimaryClickHandler([this] { toggleWindow(); });
}

QCoro::Task<void> DesktopService::_initHotkeys() {
    if (deps_.unregisterAllHotkeys) deps_.unregisterAllHotkeys();
    if (!deps_.hotkeys) co_return;
    deps_.hotkeys->setMethodCallHandler([this](MethodCall call) { return handleHotkeyCall(std::move(call)); });
    // Arguments built outside the co_await: g++ 12 rejects string literals in there.
    EncodableValue arguments(EncodableMap{{EncodableValue(std::string("hotkey")), EncodableValue(std::string("caps_lock"))}});
    const auto reply = co_await deps_.hotkeys->invokeMethod(std::string("startHotkeyListener"), std::move(arguments));
    // Without the hook the application still works, only hotkey dictation is gone.
    if (!reply.isSuccess()) log_.debug(QStringLiteral("Hotkey listener failed: ") + responseText(reply));
}

QCoro::Task<void> DesktopService::_checkMicrophoneAtStartup() {
    if (!deps_.recorder) co_return;
    try {
        if (!co_await deps_.recorder->hasInputDevice()) {
            co_await _showMicrophoneError(
                QStringLiteral("No Microphone"),
                QStringLiteral("No microphone detected. Please connect a microphone before recording."));
            _setToolTip(QStringLiteral("Quillora - No microphone detected"));
        }
    } catch (...) {
        log_.debug(QStringLiteral("Microphone check failed: ") + exceptionText(std::current_exception()));
    }
}

QCoro::Task<MethodResponse> DesktopService::handleHotkeyCall(MethodCall call) {
    const auto& m = call.method;
    if (m == "onHotkeyDown") _onHotkeyDown();
    else if (m == "onHotkeyUp") _onHotkeyUp();
    else if (m == "onHotkeyToggle") _onHotkeyToggle();
    else if (m == "onPauseDown") _onPauseDown();
    else if (m == "onPauseUp") _onPauseUp();
    else if (m == "onPermissionNeeded") _setToolTip(QStringLiteral("Quillora - Enable Accessibility in System Settings"));
    else co_return MethodResponse::error("NOT_IMPLEMENTED", "Unknown method " + m);
    co_return MethodResponse::success(EncodableValue(true));
}

bool DesktopService::holdTimerRunning() const { return _holdTimer && _holdTimer->isActive(); }

void DesktopService::_onHotkeyDown() {
    if (_isRecording || _isStarting) {
        _diag(QStringLiteral("hotkeyDown while recording -> stop (fail-safe)"));
        _holdActive = false;
        _stopRecording();
        // This press toggled CapsLock as well; its release puts it back.
        _captureCapsLockStateBeforePress();
        return;
    }
    if (_isProcessing || holdTimerRunning()) return;
    _holdActive = false;
    _captureCapsLockStateBeforePress();
    _holdTimer = deps_.timers->start(holdMs, [this] { _onHoldTimerFired(); });
}

void DesktopService::_onHoldTimerFired() {
    _holdTimer.reset();
    if (_isProcessing) return;
    _holdActive = true;
    _startRecording();
}

void DesktopService::_onHotkeyUp() {
    _diag(QStringLiteral("hotkeyUp active=%1 recording=%2").arg(boolText(_holdActive), boolText(_isRecording)));
    if (holdTimerRunning()) {
        // A short press: CapsLock keeps the toggle the user asked for.
        _holdTimer->cancel();
        _holdTimer.reset();
        _capsLockStateBeforePress.reset();
    } else if (_holdActive) {
        _holdActive = false;
        _stopRecording();
        _restoreCapsLockState();
    } else if (_capsLockStateBeforePress) {
        _restoreCapsLockState();
    }
}

void DesktopService::_onPauseDown() {
    if (_isRecording || _isStarting) {
        _diag(QStringLiteral("pauseDown while recording -> stop (fail-safe)"));
        _holdActive = false;
        _stopRecording();
        return;
    }
    if (_isProcessing) return;
    _holdActive = true;
    _startRecording();
}

void DesktopService::_onPauseUp() {
    _diag(QStringLiteral("pauseUp active=%1 recording=%2").arg(boolText(_holdActive), boolText(_isRecording)));
    if (_holdActive) {
        _holdActive = false;
        _stopRecording();
    }
}

void DesktopService::_onHotkeyToggle() {
    if (_isProcessing) return;
    if (_isRecording) _stopRecording();
    else _startRecording();
}

void DesktopService::stopRecordingFromUi() {
    _diag(QStringLiteral("stop requested from UI"));
    _holdActive = false;
    _stopRecording();
}

QCoro::Task<void> DesktopService::_startRecording() {
    if (_isRecording || _isStarting) co_return;
    _isStarting = true;
    _stopPending = false;
    bool started = false;
    if (_onStartRecording) {
        try {
            started = (co_await _onStartRecording()).value_or(false);
        } catch (...) {
            log_.debug(QStringLiteral("Recording start failed: ") + exceptionText(std::current_exception()));
        }
    }
    _isStarting = false;
    _diag(QStringLiteral("start started=%1 stopPending=%2").arg(boolText(started), boolText(_stopPending)));
    if (!started) {
        _stopPending = false;
        _isRecording = false;
        _holdActive = false;
        emit recordingStateChanged(false);
        _updateTrayState(DesktopState::ready);
        co_await _restoreCapsLockState();
        co_return;
    }
    if (_stopPending) {
        // The key went up while the recorder was starting.
        _stopPending = false;
        _isRecording = true;
        _stopRecording();
        co_return;
    }
    _isRecording = true;
    _updateTrayState(DesktopState::recording);
    emit recordingStateChanged(true);
    if (_silenceTimer) _silenceTimer->cancel();
    _silenceTimer = deps_.timers->start(earlySilenceDelayMs, [this] { _checkEarlySilence(); });
}

QCoro::Task<void> DesktopService::_stopRecording() {
    if (_isStarting) {
        _stopPending = true;
        co_return;
    }
    if (!_isRecording) {
        _diag(QStringLiteral("stop ignored (not recording)"));
        co_return;
    }
    _diag(QStringLiteral("stop"));
    if (_silenceTimer) _silenceTimer->cancel();
    _silenceTimer.reset();
    _isRecording = false;
    _isProcessing = true;
    _updateTrayState(DesktopState::processing);
    emit recordingStateChanged(false);

    const double peak = deps_.recorder ? deps_.recorder->peakLevel() : 0.0;
    if (peak > 0 && peak < silenceThreshold) {
        _isProcessing = false;
        _updateTrayState(DesktopState::ready);
        if (deps_.recorder) stopRecorderDetached(deps_.recorder, log_);
        if (onRecordingError)
            onRecordingError(kMutedTitle,
                             QStringLiteral("No sound was detected in the recording. Check that your microphone is not muted."));
        _setToolTip(QStringLiteral("Quillora - No audio detected"));
        _resetToolTipLater(warningTooltipMs);
        co_return;
    }
    // A peak of 0 means the recording was too short for a reading: keep it.
    co_await _runStopCallback();
}

QCoro::Task<void> DesktopService::_runStopCallback() {
    std::optional<QString> queuedNote;
    try {
        if (_onStopRecording) queuedNote = co_await _onStopRecording();
    } catch (...) {
        log_.debug(QStringLiteral("Recording stop failed: ") + exceptionText(std::current_exception()));
    }
    if (queuedNote) {
        dictationNoteId_ = queuedNote;
        co_return;
    }
    // Nothing was queued, so no queue event will ever end the processing state.
    if (_isProcessing && !_isRecording) {
        _isProcessing = false;
        _updateTrayIcon();
    }
}

QCoro::Task<void> DesktopService::_checkEarlySilence() {
    _silenceTimer.reset();
    if (!_isRecording || _isProcessing || !deps_.recorder) co_return;
    try {
        for (int i = 0; i < levelReadings; ++i) {
            if (!_isRecording) co_return;
            co_await deps_.recorder->getAmplitude();
            co_await deps_.timers->delay(levelReadingGapMs);
        }
        if (!_isRecording || deps_.recorder->peakLevel() >= silenceThreshold) co_return;
        co_await deps_.recorder->stopRecording();
        _isRecording = false;
        _holdActive = false;
        _isProcessing = false;
        emit recordingStateChanged(false);
        _updateTrayState(DesktopState::ready);
        co_await _restoreCapsLockState();
        co_await _showMicrophoneError(kMutedTitle,
                                      QStringLiteral("No sound detected. Check that your microphone is not muted."));
        _setToolTip(QStringLiteral("Quillora - Microphone muted?"));
        _resetToolTipLater(warningTooltipMs);
    } catch (...) {
        log_.debug(QStringLiteral("Early silence check failed: ") + exceptionText(std::current_exception()));
    }
}

QCoro::Task<void> DesktopService::_showMicrophoneError(QString title, QString message) {
    try {
        if (!deps_.showNotification) throw std::runtime_error("no notification service");
        co_await deps_.showNotification(title, message);
        co_return;
    } catch (...) {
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

QCoro::Task<void> DesktopService::_captureCapsLockStateBeforePress() {
    if (!deps_.hotkeys) co_return;
    const auto reply = co_await deps_.hotkeys->invokeMethod(std::string("getCapsLockState"));
    if (reply.isSuccess()) {
        // The runner answers after the press has toggled the lock.
        if (const auto state = boolReply(reply)) _capsLockStateBeforePress = !*state;
    } else {
        _capsLockStateBeforePress.reset();
    }
}

QCoro::Task<void> DesktopService::_restoreCapsLockState() {
    if (!_capsLockStateBeforePress || !deps_.hotkeys) co_return;
    const auto reply = co_await deps_.hotkeys->invokeMethod(std::string("getCapsLockState"));
    const auto target = _capsLockStateBeforePress;
    _capsLockStateBeforePress.reset();
    if (!reply.isSuccess()) {
        log_.debug(QStringLiteral("Reading CapsLock failed: ") + responseText(reply));
        co_return;
    }
    const auto current = boolReply(reply);
    if (!current || !target || *current == *target) co_return;
    const auto pressed = co_await deps_.hotkeys->invokeMethod(std::string("simulateCapsLockPress"));
    if (!pressed.isSuccess()) {
        log_.debug(QStringLiteral("Simulating CapsLock failed: ") + responseText(pressed));
        co_return;
    }
    co_await deps_.timers->delay(capsLockRecheckMs);
    const auto after = boolReply(co_await deps_.hotkeys->invokeMethod(std::string("getCapsLockState")));
    log_.debug(QStringLiteral("CapsLock after restore: ") + (after ? boolText(*after) : "unknown"));
}

void DesktopService::onTranscriptionStatus(const QString& noteId, QueueJobOutcome outcome) {
    const bool isDictation = dictationNoteId_ && *dictationNoteId_ == noteId;
    if (outcome == QueueJobOutcome::other) return;
    if (outcome == QueueJobOutcome::cancelled && !isDictation) return;
    if (isDictation) dictationNoteId_.reset();
    _isProcessing = false;
    _updateTrayIcon();
    if (outcome == QueueJobOutcome::completed) _onTranscriptionComplete(noteId, isDictation);
}

QCoro::Task<void> DesktopService::_onTranscriptionComplete(QString noteId, bool pasteAllowed) {
    try {
        if (!deps_.readTranscript) co_return;
        const auto transcript = co_await deps_.readTranscript(noteId);
        if (!transcript || transcript->isEmpty()) co_return;
        if (_autoCopy) {
            if (deps_.setClipboardText) deps_.setClipboardText(*transcript);
            // Ctrl+V goes to whatever window has the focus: only a dictation asked for that.
            if (_autoPaste && pasteAllowed) _performAutoPaste();
            _setToolTip(QStringLiteral("Quillora - Copied to clipboard"));
        }
        co_await _playNotificationSound();
        _resetToolTipLater(completionTooltipMs);
    } catch (...) {
        log_.debug(QStringLiteral("Completion reaction failed: ") + exceptionText(std::current_exception()));
    }
}

QCoro::Task<void> DesktopService::_performAutoPaste() {
    co_await deps_.timers->delay(pasteDelayMs);
    if (!deps_.hotkeys) co_return;
    const auto reply = co_await deps_.hotkeys->invokeMethod(std::string("simulatePaste"));
    if (boolReply(reply) != std::optional<bool>(true)) log_.debug(QStringLiteral("Paste not confirmed; text stays on the clipboard"));
}

QCoro::Task<void> DesktopService::_playNotificationSound() {
    if (!_soundNotification || !deps_.hotkeys) co_return;
    EncodableValue arguments(
        EncodableMap{{EncodableValue(std::string("path")), EncodableValue(notificationSoundPath().toStdString())}});
    const auto reply = co_await deps_.hotkeys->invokeMethod(std::string("playNotificationSound"), std::move(arguments));
    if (!reply.isSuccess()) log_.debug(QStringLiteral("Notification sound failed: ") + responseText(reply));
}

QString DesktopService::trayIconPath(DesktopState state) const {
    return deps_.executableDir + QStringLiteral("/data/assets/desktop/") + QString::fromLatin1(lookOf(state).icon);
}

QString DesktopService::notificationSoundPath() const {
    return deps_.executableDir + QStringLiteral("/data/assets/desktop/notification.wav");
}

void DesktopService::_updateTrayState(DesktopState state) {
    trayState_ = state;
    if (tooltipTimer_) tooltipTimer_->cancel();
    if (!deps_.tray) return;
    deps_.tray->setIcon(trayIconPath(state));
    deps_.tray->setToolTip(QString::fromLatin1(lookOf(state).tooltip));
}

void DesktopService::_updateTrayIcon() {
    _updateTrayState(_isRecording    ? DesktopState::recording
                     : _isProcessing ? DesktopState::processing
                                     : DesktopState::ready);
}

void DesktopService::_setToolTip(const QString& text) {
    if (deps_.tray) deps_.tray->setToolTip(text);
}

void DesktopService::_resetToolTipLater(int milliseconds) {
    if (tooltipTimer_) tooltipTimer_->cancel();
    // Back to the text of whatever state the tray is in by then.
    tooltipTimer_ = deps_.timers->start(milliseconds, [this] {
        _setToolTip(QString::fromLatin1(lookOf(trayState_).tooltip));
    });
}

void DesktopService::showWindow() {
    // The runner restores and raises the window; its answer does not change our view of it.
    if (deps_.hotkeys) deps_.hotkeys->invokeMethod(std::string("showWindow"));
    else if (deps_.window) deps_.window->show();
    _isWindowVisible = true;
    _updateTrayMenu();
}

void DesktopService::hideWindow() {
    if (deps_.window) deps_.window->hide();
    _isWindowVisible = false;
    _updateTrayMenu();
    _maybeShowTrayHint();
}

void DesktopService::toggleWindow() {
    if (_isWindowVisible) hideWindow();
    else showWindow();
}

QCoro::Task<void> DesktopService::_maybeShowTrayHint() {
    if (_trayHintShown) co_return;
    try {
        if (deps_.settings &&
            co_await deps_.settings->readSetting(QStringLiteral("tray_hint_shown")) == std::optional<QString>("true")) {
            _trayHintShown = true;
            co_return;
        }
        TrayHintStrings strings{QStringLiteral("Quillora is still running"),
                                QStringLiteral("The window is now hidden in the system tray. Click the tray icon to "
                                               "show it again, or use the recording hotkey at any time.")};
        try {
            if (const auto& provider = trayHintLocalizationProvider()) {
                if (auto localized = provider()) strings = *localized;
            }
        } catch (...) {
            log_.debug(QStringLiteral("Tray hint texts unavailable; English used"));
        }
        if (deps_.showNotification) co_await deps_.showNotification(strings.title, strings.body);
        co_await _storeBool(QStringLiteral("tray_hint_shown"), true);
        _trayHintShown = true;
    } catch (...) {
        log_.debug(QStringLiteral("Tray hint failed: ") + exceptionText(std::current_exception()));
    }
}

QCoro::Task<void> DesktopService::_storeBool(QString key, bool value) {
    if (deps_.settings) co_await deps_.settings->writeSetting(key, QString::fromLatin1(boolText(value)));
}

QList<TrayMenuItem> DesktopService::trayMenu() const {
    using K = TrayMenuItem::Kind;
    auto* self = const_cast<DesktopService*>(this);
    return {
        {K::normal, _isWindowVisible ? QStringLiteral("Hide Window") : QStringLiteral("Show Window"), false,
         [self] { self->toggleWindow(); }},
        {K::separator, {}, false, {}},
        {K::checkBox, QStringLiteral("Use Light Icons (for dark taskbar)"), _useLightIcons,
         [self] { self->_toggleLightIcons(); }},
        {K::checkBox, QStringLiteral("Sound Notification"), _soundNotification,
         [self] { self->_toggleSoundNotification(); }},
        {K::checkBox, QStringLiteral("Tag Audio Events (noise, laughter...)"), _tagAudioEvents,
         [self] { self->_toggleTagAudioEvents(); }},
        {K::checkBox, QStringLiteral("Copy to Clipboard"), _autoCopy, [self] { self->_toggleAutoCopy(); }},
        {K::checkBox, QStringLiteral("Auto-Paste (Ctrl+V)"), _autoPaste, [self] { self->_toggleAutoPaste(); }},
        {K::separator, {}, false, {}},
        {K::normal, QStringLiteral("Import Audio..."), false, [self] { self->showWindow(); }},
        {K::normal, QStringLiteral("Settings..."), false, [self] { self->showWindow(); }},
        {K::separator, {}, false, {}},
        {K::normal, QStringLiteral("Quit"), false, [self] { self->quit(); }},
    };
}

void DesktopService::_updateTrayMenu() {
    if (deps_.tray) deps_.tray->setContextMenu(trayMenu());
}

void DesktopService::_flipSwitch(bool& field, const QString& key) {
    field = !field;
    _storeBool(key, field);
    _updateTrayMenu();
}

void DesktopService::_toggleLightIcons() {
    // Every state uses the same three icon files; the switch is only kept.
    _flipSwitch(_useLightIcons, QStringLiteral("desktop_light_icons"));
    _updateTrayIcon();
}

void DesktopService::_toggleSoundNotification() {
    _flipSwitch(_soundNotification, QStringLiteral("desktop_sound_notification"));
}

void DesktopService::_toggleTagAudioEvents() {
    _flipSwitch(_tagAudioEvents, QStringLiteral("desktop_tag_audio_events"));
}

void DesktopService::_storeAndMirror(const QString& key, bool value) {
    _storeBool(key, value);
    if (deps_.mirrorSetting) deps_.mirrorSetting(key, value);
}

// Pasting only ever follows a copy: switching copying off switches pasting off, and
// switching pasting on switches copying on.
void DesktopService::_toggleAutoCopy() {
    _autoCopy = !_autoCopy;
    if (!_autoCopy && _autoPaste) {
        _autoPaste = false;
        _storeAndMirror(QStringLiteral("desktop_auto_paste"), false);
    }
    _storeAndMirror(QStringLiteral("quick_notes_auto_copy"), _autoCopy);
    _updateTrayMenu();
}

void DesktopService::_toggleAutoPaste() {
    _autoPaste = !_autoPaste;
    if (_autoPaste && !_autoCopy) {
        _autoCopy = true;
        _storeAndMirror(QStringLiteral("quick_notes_auto_copy"), true);
    }
    _storeAndMirror(QStringLiteral("desktop_auto_paste"), _autoPaste);
    _updateTrayMenu();
}

QCoro::Task<void> DesktopService::dispose() {
    if (_holdTimer) _holdTimer->cancel();
    _holdTimer.reset();
    if (_silenceTimer) _silenceTimer->cancel();
    _silenceTimer.reset();
    if (_isInitialized) {
        if (deps_.tray) {
            deps_.tray->setPrimaryClickHandler({});
            deps_.tray->destroy();
        }
        if (deps_.window) deps_.window->setCloseHandler({});
        if (deps_.unregisterAllHotkeys) deps_.unregisterAllHotkeys();
    }
    _isInitialized = false;
    co_return;
}

QCoro::Task<void> DesktopService::quit() {
    // A dictation under way is kept: stop, save and queue it before leaving.
    for (int waited = 0; _isStarting && waited < 50; ++waited) co_await deps_.timers->delay(100);
    if (_isRecording && !_isStarting) {
        _diag(QStringLiteral("quit while recording -> stop and save"));
        if (_silenceTimer) _silenceTimer->cancel();
        _isRecording = false;
        _holdActive = false;
        emit recordingStateChanged(false);
        try {
            if (_onStopRecording) co_await _onStopRecording();
        } catch (...) {
            log_.debug(QStringLiteral("Saving the dictation at quit failed: ") + exceptionText(std::current_exception()));
        }
    }
    co_await dispose();
    if (deps_.exitProcess) deps_.exitProcess(0);
}

void DesktopService::_diag(const QString& message) {
    log_.debug(message);
    if (deps_.logEvent) deps_.logEvent(QStringLiteral("desktop-rec: ") + message);
}

}  // namespace quillora
