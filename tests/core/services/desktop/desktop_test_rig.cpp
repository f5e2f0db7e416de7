/*
 * Implements the fakes around the desktop service and the rig that joins them. DesktopRig::init
 * points the service's dependencies at the rig's members, builds the service and drives its
 * asynchronous init to the end. After that a test acts through the runner, tray, window or timers
 * and reads what the fakes recorded. Helpers that send or click let the pending work settle before
 * they return.
 */
#include "desktop_test_rig.h"

#include <QCoro/QCoroSignal>

#include <QtTest/QSignalSpy>
#include <stdexcept>
#include "l10n/l10n.h"
#include "l10n/l10n_delegate.h"

namespace quillora::test {
namespace {

// With a delay of 0 the answer comes without suspending. Otherwise it waits on the fake timers,
// and a delay that yields false gives nullopt whatever answer was scripted.
QCoro::Task<std::optional<bool>> startAfter(FakeTimerScheduler& timers, int delayMs, std::optional<bool> answer) {
    if (delayMs > 0) {
        // A co_await inside a && is compiled wrongly by g++ 12: it stands alone.
        const bool timeUp = co_await timers.delay(delayMs);
        if (!timeUp) co_return std::nullopt;
    }
    co_return answer;
}

}  // namespace

FakeHotkeyRunner::FakeHotkeyRunner() {
    // The handler keeps this, so the runner must stay at its address. A call is logged before it
    // is answered, so methods that end in notImplemented are counted too.
    channel.setMethodCallHandler([this](const MethodCall& call, auto respond) {
        calls.push_back(call.method);
        const auto& m = call.method;
        if (m == "startHotkeyListener") {
            respond(hookFails ? MethodResponse::error("HOOK_FAILED", std::string("Failed to start keyboard hook"))
                              : MethodResponse::success(EncodableValue(true)));
        } else if (m == "getCapsLockState") {
            respond(MethodResponse::success(capsLockUnknown ? EncodableValue() : EncodableValue(capsLock)));
        } else if (m == "simulateCapsLockPress") {
            // Flips the same flag as capsDown, so a physical press followed by a simulated one
            // leaves the lock as it was.
            capsLock = !capsLock;
            respond(MethodResponse::success(EncodableValue(true)));
        } else if (m == "simulatePaste" || m == "showWindow") {
            respond(MethodResponse::success(EncodableValue(true)));
        } else if (m == "playNotificationSound") {
            soundArguments.push_back(call.arguments);
            respond(MethodResponse::success(EncodableValue(true)));
        } else {
            respond(MethodResponse::notImplemented());
        }
    });
}

int FakeHotkeyRunner::count(const std::string& method) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), method));
}

void FakeHotkeyRunner::send(const std::string& method) {
    // The reply comes through a callback, so the settling below gives it time to arrive. If none
    // comes, lastReply still holds the one before.
    channel.invokeMethod(method, {}, [this](const MethodResponse& r) { lastReply = r; });
    FakeTimerScheduler::settle();
}

void FakeHotkeyRunner::capsDown() {
    // Flipped before the event goes out, so a getCapsLockState asked while the press is handled
    // sees the new state.
    capsLock = !capsLock;
    send("onHotkeyDown");
}

QCoro::Task<double> FakeDictationRecorder::getAmplitude() {
    ++readings;
    // The peak rises through readings alone and is not reset here: readings of 0.5 and then 0.2
    // leave it at 0.5, and without a reading it stays 0.
    peak = std::max(peak, amplitude);
    co_return amplitude;
}

QCoro::Task<std::optional<QString>> FakeDictationRecorder::stopRecording() {
    ++stops;
    co_return QStringLiteral("/tmp/rec.m4a");
}

QCoro::Task<std::optional<QString>> InMemoryDesktopSettings::readSetting(QString key) {
    // Taken before the wait. If a row holds "a" and "b" is written while the read is held, the
    // read still answers "a", which lets a test play a stale read.
    const std::optional<QString> row = rows.contains(key) ? std::optional<QString>(rows.value(key)) : std::nullopt;
    if (heldReads) co_await qCoro(heldReads, &QTimer::timeout);
    co_return row;
}

QCoro::Task<void> InMemoryDesktopSettings::writeSetting(QString key, QString value) {
    rows.insert(key, value);
    co_return;
}

void FakeTrayIcon::setToolTip(const QString& text) {
    toolTip = text;
    toolTips << text;
}

std::optional<TrayMenuItem> FakeTrayIcon::item(const QString& label) const {
    for (const auto& i : menu)
        if (i.label == label) return i;
    return std::nullopt;
}

bool FakeTrayIcon::click(const QString& label) {
    // A copy of the entry, so its action may replace the menu while it runs. An entry without an
    // action counts as not clicked.
    const auto entry = item(label);
    if (!entry || !entry->action) return false;
    entry->action();
    FakeTimerScheduler::settle();
    return true;
}

void FakeDesktopWindow::close() {
    // With a handler set, closing is left to it and the window stays visible unless the handler
    // hides it.
    if (closeHandler) closeHandler();
    else visible = false;
}

void FakeDesktopWindow::setMaximized(bool value) {
    maximized = value;
    // Reports each call, even when the value is unchanged, whereas setVisible reports changes
    // alone.
    if (maximizedHandler) maximizedHandler(value);
}

void DesktopRig::init() {
    DesktopServiceDependencies deps;
    deps.hotkeys = &appChannel;
    deps.recorder = &recorder;
    deps.settings = &settings;
    deps.tray = &tray;
    deps.window = &window;
    deps.timers = &timers;
    deps.showNotification = [this](QString title, QString body) -> QCoro::Task<void> {
        if (notificationsFail) throw std::runtime_error("no notification service");
        notifications << title + QLatin1Char('|') + body;
        co_return;
    };
    deps.readTranscript = [this](QString id) -> QCoro::Task<std::optional<QString>> {
        // The service pointer is still empty while the service is being constructed, hence the
        // test before isProcessing.
        transcriptReads.append({id, service && service->isProcessing()});
        if (!transcripts.contains(id)) co_return std::nullopt;
        co_return transcripts.value(id);
    };
    deps.setClipboardText = [this](const QString& text) { clipboard << text; };
    deps.logEvent = [this](const QString& text) { events << text; };
    deps.mirrorSetting = [this](const QString& key, bool value) {
        mirrored.append({key, value});
        if (afterMirror) afterMirror();
    };
    deps.exitProcess = [this](int code) { exitCode = code; };
    deps.executableDir = QStringLiteral("/opt/quillora");
    deps.startInTray = startInTray;
    deps.waylandSession = waylandSession;
    if (!language.isEmpty()) deps.texts = [this] { return lookupL10n(language); };
    service = std::make_unique<DesktopService>(std::move(deps));
    // Connected before init runs, so state changes during start-up are recorded as well.
    QObject::connect(service.get(), &DesktopService::recordingStateChanged,
                     [this](bool on) { recordingStates.push_back(on); });
    service->onRecordingError = [this](const QString& t, const QString& m) { errors << t + QLatin1Char('|') + m; };
    // The waiting coroutine holds only its own copies: it may be resumed by the end of the
    // timers, after the callback that started it went with the service.
    auto start = [this]() -> QCoro::Task<std::optional<bool>> {
        // Counted when the callback is entered, so a start still waiting for its delay is already
        // included.
        ++starts;
        return startAfter(timers, startDelayMs, startResult);
    };
    auto stop = [this]() -> QCoro::Task<std::optional<QString>> {
        ++stopCallbacks;
        // Keeps the count as it stands at this moment, so a test can tell whether the capture was
        // ended before the stop callback or after it.
        captureEndsAtStop = recorder.captureEnds;
        co_return std::optional<QString>(stopQueues);  // a copy: QCoro moves from a returned lvalue
    };
    bool done = false;
    // The callbacks, service pointer and flag are passed as parameters because a coroutine keeps
    // those in its own frame across suspensions.
    auto run = [](DesktopService* s, DesktopService::StartCallback a, DesktopService::StopCallback b,
                  bool* flag) -> QCoro::Task<void> {
        co_await s->init(std::move(a), std::move(b));
        *flag = true;
    };
    run(service.get(), start, stop, &done);
    // Init may need several rounds of the event loop. The limit of 50 turns one that never
    // finishes into an exception instead of a hang.
    for (int i = 0; i < 50 && !done; ++i) FakeTimerScheduler::settle();
    if (!done) throw std::runtime_error("init did not finish");
}

int DesktopRig::diagCount(const QString& text) const {
    // Counts entries equal to the prefixed text, not those that merely contain it.
    return static_cast<int>(events.count(QStringLiteral("desktop-rec: ") + text));
}

void DesktopRig::startDictation() {
    runner.capsDown();
    // Advances by exactly holdMs and sends no release, so the key is still held on return; a test
    // ends the hold with capsUp.
    timers.advance(DesktopService::holdMs);
}

}  // namespace quillora::test
