#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/platform/method_channel.h"
#include "core/services/desktop/desktop_service_dependencies.h"
#include "core/services/desktop/desktop_state.h"
#include "core/services/desktop/hold_to_talk_machine.h"
#include "core/services/desktop/tray_menu_item.h"
#include "core/services/desktop/tray_window_controller.h"
#include "core/utils/life_guard.h"
#include "core/utils/logger.h"
#include "core/utils/timer_waits.h"

namespace quillora {

// How a queue job ended, as far as the desktop layer cares; `transcribed` is the moment
// its transcript is stored, before it ends.
enum class QueueJobOutcome { completed, failed, cancelled, transcribed, other };

// The desktop layer: turns the runner's global keys into dictations (hold CapsLock for
// half a second, or press Pause), copies and pastes the finished transcript, keeps the
// tray icon, tooltip and menu, and hides the window to the tray instead of closing it.
// It starts, saves and throws away recordings only through the callbacks given to `init`. The key
// handling lives in `HoldToTalkMachine`, the tray and window in `TrayWindowController`;
// this class joins them to the runner and the transcription queue.
class DesktopService : public QObject {
    Q_OBJECT
public:
    using StartCallback = HoldToTalkMachine::StartCallback;
    using StopCallback = HoldToTalkMachine::StopCallback;
    using DiscardCallback = HoldToTalkMachine::DiscardCallback;
    using ErrorCallback = std::function<void(const QString& title, const QString& message)>;

    static constexpr int holdMs = HoldToTalkMachine::holdMs;
    static constexpr int earlySilenceDelayMs = HoldToTalkMachine::earlySilenceDelayMs;
    static constexpr int levelReadings = HoldToTalkMachine::levelReadings;
    static constexpr int levelReadingGapMs = HoldToTalkMachine::levelReadingGapMs;
    static constexpr double silenceThreshold = HoldToTalkMachine::silenceThreshold;
    static constexpr int capsLockRecheckMs = HoldToTalkMachine::capsLockRecheckMs;
    static constexpr int pasteDelayMs = 100;
    static constexpr int completionTooltipMs = TrayWindowController::completionTooltipMs;
    static constexpr int warningTooltipMs = TrayWindowController::warningTooltipMs;

    explicit DesktopService(DesktopServiceDependencies dependencies, QObject* parent = nullptr);
    ~DesktopService() override;

    QCoro::Task<void> init(StartCallback onStart, StopCallback onStop, DiscardCallback onDiscard = {});
    bool isInitialized() const { return _isInitialized; }

    // The window's stop button for a running dictation.
    void stopRecordingFromUi();
    // The interface's language changed: the tray's menu and tooltip follow it.
    void refreshTexts();
    QCoro::Task<void> reloadSettings();
    // Every job of the transcription queue, wherever it came from.
    void onTranscriptionStatus(const QString& noteId, QueueJobOutcome outcome);

    void showWindow();
    void hideWindow();
    void toggleWindow();
    // Stops a running dictation (saved and queued), removes the tray icon, exits with 0.
    QCoro::Task<void> quit();
    QCoro::Task<void> dispose();

    // In a Wayland session, tells the user once (a tray message, else a notification) that
    // the hotkey and the paste reach only X11 windows; once told, never again.
    QCoro::Task<void> noticeWaylandSession(QString title, QString body);

    // Set by the home screen to show a recording problem in the window.
    ErrorCallback onRecordingError;

    bool isRecording() const { return machine_.isRecording(); }
    bool isProcessing() const { return machine_.isProcessing(); }
    bool isWindowVisible() const { return tray_.isWindowVisible(); }
    DesktopState trayState() const { return tray_.trayState(); }
    QList<TrayMenuItem> trayMenu() const { return tray_.trayMenu(); }
    QString trayIconPath(DesktopState state) const { return tray_.trayIconPath(state); }
    QString notificationSoundPath() const { return tray_.notificationSoundPath(); }

signals:
    // True when a dictation starts recording, false when it stops or is discarded.
    void recordingStateChanged(bool recording);

private:
    QCoro::Task<MethodResponse> handleHotkeyCall(MethodCall call);
    QCoro::Task<void> _initHotkeys();
    QCoro::Task<void> _checkMicrophoneAtStartup();
    QCoro::Task<void> _showMicrophoneError(QString title, QString message);
    QCoro::Task<void> _onTranscriptionComplete(QString noteId, bool pasteAllowed);
    // The note's transcript, read as it was stored when that was the dictation's.
    QCoro::Task<std::optional<QString>> _transcriptOf(QString noteId);
    QCoro::Task<void> _performAutoPaste();
    HoldToTalkMachine::Reactions _machineReactions();

    DesktopServiceDependencies deps_;
    Logger log_{QStringLiteral("DESKTOP")};
    TrayWindowController tray_;
    HoldToTalkMachine machine_;
    bool _isInitialized = false;
    // A dictation's transcript read from the store the moment it is stored, so its paste
    // does not wait for that read after the job ends: nothing but the end of the job comes
    // between for a dictation, which skips the AI steps.
    struct EarlyRead {
        QString noteId;
        QCoro::Task<std::optional<QString>> read;
    };
    std::optional<EarlyRead> earlyRead_;
    TimerWaits waits_{deps_.timers};
    LifeGuard guard_;
};

}  // namespace quillora
