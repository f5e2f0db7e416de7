#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quillora {

class DesktopSettingsStore;
class L10n;
class DesktopWindow;
class DictationRecorder;
class MethodChannel;
class TimerScheduler;
class TrayIcon;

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
    // The catalogue of the interface's language of the moment; English when not given.
    std::function<L10n()> texts;
    // Appends an event line to the crash log.
    std::function<void(const QString& text)> logEvent;
    // Tells the settings screen about a switch the tray menu changed (its settings key).
    std::function<void(const QString& key, bool value)> mirrorSetting;
    std::function<void()> unregisterAllHotkeys;
    std::function<void(int code)> exitProcess;
    // The folder of the running program; the assets lie in data/assets/desktop below it.
    QString executableDir;
    bool startInTray = false;
    // A Wayland session, where the hotkey and the paste reach only X11 windows.
    bool waylandSession = false;
};

}  // namespace quillora
