#pragma once

#include <QTimer>

#include <QMap>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/method_channel.h"
#include "core/services/desktop/desktop_service.h"
#include "core/services/desktop/desktop_settings_store.h"
#include "core/services/desktop/desktop_window.h"
#include "core/services/desktop/dictation_recorder.h"
#include "core/services/desktop/tray_icon.h"
#include "fakes/fake_timer_scheduler.h"
#include "host_messenger.h"
#include "native_method_channel.h"

namespace quillora::test {

// The runner's end of the hotkeys channel: a CapsLock lock that toggles at the press (as
// the runner reports it), scripted replies, and a log of what the application asked.
struct FakeHotkeyRunner {
    HostMessenger messenger;
    QuilloraMessenger appMessenger = messenger.appMessenger();
    NativeMethodChannel channel{messenger, "com.quillora/desktop_hotkeys"};
    std::vector<std::string> calls;
    std::vector<EncodableValue> soundArguments;
    bool capsLock = false;
    bool hookFails = false;
    bool capsLockUnknown = false;
    std::optional<MethodResponse> lastReply;

    FakeHotkeyRunner();
    int count(const std::string& method) const;
    void send(const std::string& method);
    void capsDown();  // the lock toggles at the press
    void capsUp() { send("onHotkeyUp"); }
};

class FakeDictationRecorder : public DictationRecorder {
public:
    bool inputDevice = true;
    double peak = 0;
    double amplitude = 0.5;  // what each reading reports
    int stops = 0;
    int readings = 0;
    int prepares = 0;
    int captureEnds = 0;
    QCoro::Task<bool> hasInputDevice() override { co_return inputDevice; }
    QCoro::Task<double> getAmplitude() override;
    double peakLevel() const override { return peak; }
    QCoro::Task<std::optional<QString>> stopRecording() override;
    void prepare() override { ++prepares; }
    void endCapture() override { ++captureEnds; }
};

class InMemoryDesktopSettings : public DesktopSettingsStore {
public:
    QMap<QString, QString> rows;
    // While set, a read answers what the row held when it was asked, once `release` fires.
    QTimer* heldReads = nullptr;
    QCoro::Task<std::optional<QString>> readSetting(QString key) override;
    QCoro::Task<void> writeSetting(QString key, QString value) override;
};

class FakeTrayIcon : public TrayIcon {
public:
    QString icon;
    QString toolTip;
    QStringList toolTips;  // every tooltip set, in order
    QList<TrayMenuItem> menu;
    bool destroyed = false;
    std::function<void()> primaryClick;
    void setIcon(const QString& path) override { icon = path; }
    void setToolTip(const QString& text) override;
    void setContextMenu(const QList<TrayMenuItem>& items) override { menu = items; }
    void destroy() override { destroyed = true; }
    void setPrimaryClickHandler(std::function<void()> handler) override { primaryClick = std::move(handler); }
    // Balloon messages ("title|message"); a notification area without them by default.
    bool showsMessages = false;
    QStringList messages;
    bool showMessage(const QString& title, const QString& message) override {
        if (showsMessages) messages << title + QLatin1Char('|') + message;
        return showsMessages;
    }
    // Clicks the menu entry with that label; false when there is none.
    bool click(const QString& label);
    std::optional<TrayMenuItem> item(const QString& label) const;
};

class FakeDesktopWindow : public DesktopWindow {
public:
    QString title;
    QSize size, minimumSize;
    bool visible = false;
    bool maximized = false;
    int shows = 0, hides = 0, minimizes = 0, systemMoves = 0;
    std::function<void()> closeHandler;
    std::function<void(bool)> maximizedHandler;
    std::function<void(bool)> visibilityHandler;
    void configure(const QString& t, QSize s, QSize m) override { title = t, size = s, minimumSize = m; }
    void show() override { ++shows, setVisible(true); }
    void hide() override { ++hides, setVisible(false); }
    // As the window system does, also for a show that did not come through the desktop layer.
    void setVisible(bool value) {
        const bool changed = visible != value;
        visible = value;
        if (changed && visibilityHandler) visibilityHandler(value);
    }
    void focus() override {}
    void minimize() override { ++minimizes; }
    void maximize() override { setMaximized(true); }
    void unmaximize() override { setMaximized(false); }
    bool isMaximized() const override { return maximized; }
    void close() override;
    void setCloseHandler(std::function<void()> handler) override { closeHandler = std::move(handler); }
    void setMaximizedHandler(std::function<void(bool)> handler) override { maximizedHandler = std::move(handler); }
    void setVisibilityHandler(std::function<void(bool)> handler) override { visibilityHandler = std::move(handler); }
    void startSystemMove() override { ++systemMoves; }
    void setMaximized(bool value);
};

// A desktop service over fakes, with scripted start and stop callbacks.
struct DesktopRig {
    FakeTimerScheduler timers;
    FakeHotkeyRunner runner;
    MethodChannel appChannel{runner.appMessenger, "com.quillora/desktop_hotkeys"};
    FakeDictationRecorder recorder;
    InMemoryDesktopSettings settings;
    FakeTrayIcon tray;
    FakeDesktopWindow window;
    QStringList events;         // crash-log events
    QStringList notifications;  // "title|body"
    bool notificationsFail = false;
    QStringList errors;         // onRecordingError "title|message"
    QStringList clipboard;
    QMap<QString, QString> transcripts;
    // Each read of a transcript: the note, and whether its dictation still showed as processing.
    QList<QPair<QString, bool>> transcriptReads;
    QList<QPair<QString, bool>> mirrored;
    // Runs after each mirrored switch, as the settings screen's answer would.
    std::function<void()> afterMirror;
    std::vector<bool> recordingStates;
    int exitCode = -1;

    // Start callback: the answer and how long it takes.
    std::optional<bool> startResult = true;
    int startDelayMs = 0;
    int starts = 0;
    // Stop callback: the note it queues (none: nothing queued).
    std::optional<QString> stopQueues = QStringLiteral("note-1");
    int stopCallbacks = 0;
    int captureEndsAtStop = -1;  // the recorder's count when the stop callback last ran

    bool startInTray = false;
    bool waylandSession = false;
    // The interface's language the service is told, read at each text; none: it is given no catalogue.
    QString language;
    std::unique_ptr<DesktopService> service;

    // Builds and initialises the service (settings rows set before are read by init).
    void init();
    int diagCount(const QString& text) const;
    // Holds CapsLock past the hold time so that a dictation records.
    void startDictation();
};

}  // namespace quillora::test
