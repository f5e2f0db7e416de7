#pragma once

#include "core/utils/life_guard.h"
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "core/services/desktop/desktop_service_dependencies.h"
#include "core/services/desktop/desktop_state.h"
#include "core/services/desktop/tray_menu_item.h"
#include "core/utils/logger.h"

namespace quillora {

class L10n;
class TimerHandle;

// The tray icon, its tooltip and menu of switches, and the window that hides to the tray
// instead of closing. The switches are stored as settings and read back at start.
class TrayWindowController {
public:
    static constexpr int completionTooltipMs = 3000;
    static constexpr int warningTooltipMs = 5000;

    // `dictationState` is what the icon shows after a switch redraws it; `quit` is the
    // menu's Quit entry.
    TrayWindowController(const DesktopServiceDependencies& deps, std::function<DesktopState()> dictationState,
                         std::function<void()> quit);
    ~TrayWindowController();
    TrayWindowController(const TrayWindowController&) = delete;
    TrayWindowController& operator=(const TrayWindowController&) = delete;

    // False when this controller was destroyed while the settings were read.
    QCoro::Task<bool> loadSettings();
    void setupWindow();
    void setupTray();
    void release();

    void showWindow();
    void hideWindow();
    void toggleWindow();
    bool isWindowVisible() const { return _isWindowVisible; }

    void showState(DesktopState state);
    // While no input device is known, the ready tooltip says so instead of "Ready"; a
    // recording that starts proves one.
    void setMicrophoneMissing(bool missing);
    DesktopState trayState() const { return trayState_; }
    void setToolTip(const QString& text);
    // Back to the text of whatever state the tray is in by then.
    void resetToolTipLater(int milliseconds);
    void updateMenu();
    // The menu and the state's tooltip again, in the language of the interface by now.
    void refreshTexts();
    QList<TrayMenuItem> trayMenu() const;
    // The catalogue the tray speaks; English when the service was given none.
    L10n texts() const;
    QString trayIconPath(DesktopState state) const;
    QString notificationSoundPath() const;
    QCoro::Task<void> playNotificationSound();

    bool autoCopy() const { return _autoCopy; }
    bool autoPaste() const { return _autoPaste; }

private:
    void showStateToolTipUnlessWarning();
    QCoro::Task<void> _maybeShowTrayHint();
    QCoro::Task<void> _storeBool(QString key, bool value);
    void _flipSwitch(bool& field, const QString& key);
    void _setClipboardSwitches(bool autoCopy, bool autoPaste);
    void _toggleLightIcons();
    void _toggleSoundNotification();
    void _toggleTagAudioEvents();
    void _toggleAutoCopy();
    void _toggleAutoPaste();

    const DesktopServiceDependencies& deps_;
    std::function<DesktopState()> dictationState_;
    std::function<void()> quit_;
    Logger log_{QStringLiteral("DESKTOP")};
    std::shared_ptr<TimerHandle> tooltipTimer_;
    LifeGuard guard_;
    DesktopState trayState_ = DesktopState::ready;
    bool microphoneMissing_ = false;

    bool _autoCopy = true;
    bool _autoPaste = true;
    bool _soundNotification = false;
    bool _useLightIcons = false;
    bool _tagAudioEvents = false;
    bool _isWindowVisible = false;
    bool _trayHintShown = false;
    // Counts the menu's switch flips, so a read of the stored switches that overlapped one
    // knows it is out of date.
    quint64 _flips = 0;
};

}  // namespace quillora
