#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/platform/method_channel.h"
#include "core/services/desktop/desktop_state.h"
#include "core/services/desktop/tray_menu_item.h"
#include "core/utils/logger.h"

namespace quillora {

class DesktopSettingsStore;
class DesktopWindow;
class DictationRecorder;
class TimerHandle;
class TimerScheduler;
class TrayIcon;

// How a queue job ended, as far as the desktop layer cares.
enum class QueueJobOutcome { completed, failed, cancelled, other };

// The facilities the desktop layer works through; every one can be faked.
struct DesktopServiceDependencies {
    MethodChannel* hotkeys = nullptr;  // "com.quillora/desktop_hotkeys"
    DictationRecorder* recorder = nullptr;
    DesktopSettingsStore* settings = nullptr;
    TrayIcon* tray = nullptr;
    DesktopWindow* window = nullptr;
    TimerScheduler* timers = nullptr;
    // Shows a desktop notification at once; throws when none can be shown.
    std::function<QCoro::Task<void>(QString title, QString body)> showNotification;
    // The transcript of a note, none when the note is gone.
    std::function<QCoro::Task<std::optional<QString>>(QString noteId)> readTranscript;
    std::function<void(const QString& text)> setClipboardText;
    // Appends an event line to the crash log.
    std::function<void(const QString& text)> logEvent;
    // Tells the settings screen about a switch the tray menu changed (its settings key).
    std::function<void(const QString& key, bool value)> mirrorSetting;
    std::function<void()> unregisterAllHotkeys;
    std::function<void(int code)> exitProcess;
    // The folder of the running program; the assets lie in data/assets/desktop below it.
    QString executableDir;
    bool startInTray = false;
};

// The desktop layer: turns the runner's global keys into dictations (hold CapsLock for
// half a second, or press Pause), copies and pastes the finished transcript, keeps the
// tray icon, tooltip and menu, and hides the window to the tray instead of closing it.
// It starts and saves recordings only through the two callbacks given to `init`.
class DesktopService : public QObject {
    Q_OBJECT
public:
    // True when the recorder runs; none counts as false.
    using StartCallback = std::function<QCoro::Task<std::optional<bool>>()>;
    // Stops and saves the recording; answers the id of the note it queued for
    // transcription, none when it queued nothing.
    using StopCallback = std::function<QCoro::Task<std::optional<QString>>()>;
    using ErrorCallback = std::function<void(const QString& title, const QString& message)>;

    static constexpr int holdMs = 500;
    static constexpr int earlySilenceDelayMs = 1000;
    static constexpr int levelReadings = 3;
    static constexpr int levelReadingGapMs = 100;
    static constexpr double silenceThreshold = 0.005;
    static constexpr int capsLockRecheckMs = 100;
    static constexpr int pasteDelayMs = 100;
    static constexpr int completionTooltipMs = 3000;
    static constexpr int warningTooltipMs = 5000;

    explicit DesktopService(DesktopServiceDependencies dependencies, QObject* parent = nullptr);
    ~DesktopService() override;

    QCoro::Task<void> init(StartCallback onStart, StopCallback onStop);
    bool isInitialized() const { return _isInitialized; }

    // The window's stop button for a running dictation.
    void stopRecordingFromUi();
    QCoro::Task<void> reloadSettings();
    // Every job of the transcription queue, wherever it came from.
    void onTranscriptionStatus(const QString& noteId, QueueJobOutcome outcome);

    void showWindow();
    void hideWindow();
    void toggleWindow();
    // Stops a running dictation (saved and queued), removes the tray icon, exits with 0.
    QCoro::Task<void> quit();
    QCoro::Task<void> dispose();

    // Set by the home screen to show a recording problem in the window.
    ErrorCallback onRecordingError;

    bool isRecording() const { return _isRecording; }
    bool isProcessing() const { return _isProcessing; }
    bool isWindowVisible() const { return _isWindowVisible; }
    DesktopState trayState() const { return trayState_; }
    QList<TrayMenuItem> trayMenu() const;
    QString trayIconPath(DesktopState state) const;
    QString notificationSoundPath() const;

signals:
    // True when a dictation starts recording, false when it stops or is discarded.
    void recordingStateChanged(bool recording);

private:
    QCoro::Task<MethodResponse> handleHotkeyCall(MethodCall call);
    QCoro::Task<void> _loadSettings();
    void _setupWindow();
    void _setupTray();
    QCoro::Task<void> _initHotkeys();
    QCoro::Task<void> _checkMicrophoneAtStartup();

    void _onHotkeyDown();
    void _onHotkeyUp();
    void _onPauseDown();
    void _onPauseUp();
    void _onHotkeyToggle();
    void _onHoldTimerFired();
    QCoro::Task<void> _startRecording();
    QCoro::Task<void> _stopRecording();
    QCoro::Task<void> _runStopCallback();
    QCoro::Task<void> _checkEarlySilence();
    QCoro::Task<void> _captureCapsLockStateBeforePress();
    QCoro::Task<void> _restoreCapsLockState();
    QCoro::Task<void> _showMicrophoneError(QString title, QString message);
    QCoro::Task<void> _onTranscriptionComplete(QString noteId, bool pasteAllowed);
    QCoro::Task<void> _performAutoPaste();
    QCoro::Task<void> _playNotificationSound();
    QCoro::Task<void> _maybeShowTrayHint();
    QCoro::Task<void> _storeBool(QString key, bool value);

    void _updateTrayState(DesktopState state);
    void _updateTrayIcon();
    void _updateTrayMenu();
    void _setToolTip(const QString& text);
    void _resetToolTipLater(int milliseconds);
    void _flipSwitch(bool& field, const QString& key);
    void _storeAndMirror(const QString& key, bool value);
    void _toggleLightIcons();
    void _toggleSoundNotification();
    void _toggleTagAudioEvents();
    void _toggleAutoCopy();
    void _toggleAutoPaste();
    void _diag(const QString& message);
    bool holdTimerRunning() const;

    DesktopServiceDependencies deps_;
    Logger log_{QStringLiteral("DESKTOP")};
    StartCallback _onStartRecording;
    StopCallback _onStopRecording;

    bool _isInitialized = false;
    bool _isRecording = false;
    bool _isStarting = false;
    bool _stopPending = false;
    bool _isProcessing = false;
    bool _holdActive = false;
    std::optional<bool> _capsLockStateBeforePress;
    std::shared_ptr<TimerHandle> _holdTimer;
    std::shared_ptr<TimerHandle> _silenceTimer;
    std::shared_ptr<TimerHandle> tooltipTimer_;
    // The note of the dictation being transcribed: only its transcript is pasted.
    std::optional<QString> dictationNoteId_;
    DesktopState trayState_ = DesktopState::ready;

    bool _autoCopy = true;
    bool _autoPaste = true;
    bool _soundNotification = false;
    bool _useLightIcons = false;
    bool _tagAudioEvents = false;
    bool _isWindowVisible = false;
    bool _trayHintShown = false;
};

}  // namespace quillora
