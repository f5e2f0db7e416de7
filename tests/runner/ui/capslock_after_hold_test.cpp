// CapsLock after each way a held key can end, on the test's X server: the keys are pressed
// through XTest as a user's keyboard (or xdotool) would, the real X11 hook reports them over
// the hotkeys channel to the desktop service, and a scripted recorder and start callback
// decide how the dictation goes. X settles the lock at the press when it was off and at the
// release when it was on, so every case starts from both states.
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "core/platform/method_channel.h"
#include "core/services/desktop/desktop_service.h"
#include "core/services/desktop/dictation_recorder.h"
#include "core/services/desktop/qt_timer_scheduler.h"
#include "desktop_hotkeys_channel.h"
#include "host_messenger.h"
#include "linux/qt_sound_player.h"
#include "linux/x11_keyboard_hook.h"
#include "support/x_keyboard_lock.h"
#include "support/dictation/x_keyboard.h"

namespace quillora::test {
namespace {

constexpr int kWaitLimitMs = 5000;

class ScriptedRecorder : public DictationRecorder {
public:
    double amplitude = 0.5;  // what each reading of the early-silence check reports
    double peak = 0;
    QCoro::Task<bool> hasInputDevice() override { co_return true; }
    QCoro::Task<double> getAmplitude() override {
        peak = std::max(peak, amplitude);
        co_return amplitude;
    }
    double peakLevel() const override { return peak; }
    QCoro::Task<std::optional<QString>> stopRecording() override { co_return QStringLiteral("/tmp/dictation.m4a"); }
};

// The real hook, counting the simulated CapsLock presses asked for and answered.
class CountingHook : public KeyboardHook {
public:
    explicit CountingHook(KeyboardHook& inner) : inner_(inner) {}
    bool start(KeyHandler handler) override { return inner_.start(std::move(handler)); }
    bool stop() override { return inner_.stop(); }
    bool isRunning() const override { return inner_.isRunning(); }
    bool capsLockState() override { return inner_.capsLockState(); }
    void simulateCapsLockPress(std::function<void()> done) override {
        ++pressesAsked;
        inner_.simulateCapsLockPress([this, done = std::move(done)] {
            ++pressesAnswered;
            if (done) done();
        });
    }
    void simulatePaste(std::function<void()> done) override { inner_.simulatePaste(std::move(done)); }

    int pressesAsked = 0;
    int pressesAnswered = 0;

private:
    KeyboardHook& inner_;
};

enum class Hold {
    spoken,             // recorded and handed to the queue
    silentAtRelease,    // the peak stays below the threshold: discarded at the release
    muted,              // ended by the early-silence check while the key is still down
    failedStart,        // the recorder cannot start (no microphone)
    refusedWhileBusy,   // held while the previous dictation is being transcribed
    shortPress,         // released within the hold time: an ordinary CapsLock press
};

const char* holdName(Hold hold) {
    switch (hold) {
    case Hold::spoken: return "Spoken";
    case Hold::silentAtRelease: return "SilentAtRelease";
    case Hold::muted: return "Muted";
    case Hold::failedStart: return "FailedStart";
    case Hold::refusedWhileBusy: return "RefusedWhileTranscribing";
    case Hold::shortPress: return "ShortPress";
    }
    return "?";
}

// The hook, the channel and the desktop service of one program, on the test's X server.
class HoldFixture : public ::testing::Test {
protected:
    virtual bool lockBefore() const = 0;

    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the X server of scripts/test";
        ASSERT_TRUE(keyboard.isOpen());
        keyboard.setCapsLock(lockBefore());
        ASSERT_EQ(keyboard.capsLocked(), lockBefore());

        DesktopServiceDependencies deps;
        deps.hotkeys = &appEnd;
        deps.recorder = &recorder;
        deps.timers = &timers;
        deps.showNotification = [this](QString title, QString) -> QCoro::Task<void> {
            notifications << title;
            co_return;
        };
        service = std::make_unique<DesktopService>(std::move(deps));
        QObject::connect(service.get(), &DesktopService::recordingStateChanged,
                         [this](bool on) { recordingStates.push_back(on); });
        auto start = [this]() -> QCoro::Task<std::optional<bool>> {
            ++starts;
            co_return startResult;
        };
        auto stop = [this]() -> QCoro::Task<std::optional<QString>> {
            ++stops;
            co_return std::optional<QString>(QStringLiteral("note-%1").arg(stops));
        };
        QCoro::waitFor(service->init(start, stop));
        ASSERT_TRUE(service->isInitialized());
        ASSERT_TRUE(x11Hook.isRunning());
    }

    void TearDown() override {
        service.reset();
        keyboard.key("Caps_Lock", false);
        keyboard.setCapsLock(false);
    }

    bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kWaitLimitMs); }

    // A dictation with Pause, left waiting for its transcript.
    void leaveADictationTranscribing() {
        keyboard.key("Pause", true);
        ASSERT_TRUE(waitFor([&] { return service->isRecording(); }));
        keyboard.key("Pause", false);
        ASSERT_TRUE(waitFor([&] { return service->isProcessing() && stops == 1; }));
        recordingStates.clear();
    }

    XKeyboardLock keyboardLock;
    XKeyboard keyboard;
    HostMessenger messenger;
    QuilloraMessenger appMessenger = messenger.appMessenger();
    X11KeyboardHook x11Hook;
    CountingHook hook{x11Hook};
    QtSoundPlayer sound;
    DesktopHotkeysChannel runnerEnd{messenger, hook, sound, [] { return true; }};
    MethodChannel appEnd{appMessenger, DesktopHotkeysChannel::kChannelName};
    QtTimerScheduler timers;
    ScriptedRecorder recorder;
    std::optional<bool> startResult = true;
    int starts = 0;
    int stops = 0;
    std::vector<bool> recordingStates;
    QStringList notifications;
    std::unique_ptr<DesktopService> service;
};

class CapsLockAfterHold : public HoldFixture, public ::testing::WithParamInterface<std::tuple<Hold, bool>> {
protected:
    Hold hold() const { return std::get<0>(GetParam()); }
    bool lockBefore() const override { return std::get<1>(GetParam()); }
};

TEST_P(CapsLockAfterHold, EndsAsTheUserLeftIt) {
    switch (hold()) {
    case Hold::silentAtRelease: recorder.peak = 0.003; break;
    case Hold::muted: recorder.amplitude = 0.001; break;
    case Hold::failedStart: startResult = false; break;
    case Hold::refusedWhileBusy: leaveADictationTranscribing(); break;
    default: break;
    }
    if (HasFatalFailure()) return;
    const int startsBefore = starts;

    keyboard.key("Caps_Lock", true);
    switch (hold()) {
    case Hold::spoken:
    case Hold::silentAtRelease:
        ASSERT_TRUE(waitFor([&] { return service->isRecording(); }));
        QTest::qWait(300);  // released well before the early-silence check
        break;
    case Hold::muted:
        ASSERT_TRUE(waitFor([&] { return recordingStates == std::vector<bool>{true, false}; }));
        ASSERT_TRUE(waitFor([&] { return !notifications.isEmpty(); })) << "the muted warning comes after the lock is seen to";
        break;
    case Hold::failedStart:
        ASSERT_TRUE(waitFor([&] { return starts == 1 && recordingStates == std::vector<bool>{false}; }));
        QTest::qWait(300);  // the key stays down a while after the start failed
        break;
    case Hold::refusedWhileBusy:
        QTest::qWait(DesktopService::holdMs + 500);  // well past the hold time
        break;
    case Hold::shortPress: break;
    }
    keyboard.key("Caps_Lock", false);

    const bool expected = hold() == Hold::shortPress ? !lockBefore() : lockBefore();
    waitFor([&] { return keyboard.capsLocked() == expected && hook.pressesAnswered == hook.pressesAsked; });
    QTest::qWait(500);  // anything the release sets off has run by then
    EXPECT_EQ(keyboard.capsLocked(), expected)
        << (hold() == Hold::shortPress ? "a short press must keep its toggle" : "the lock must be as before the hold");
    EXPECT_LE(hook.pressesAsked, hold() == Hold::shortPress ? 0 : 1);
    EXPECT_FALSE(service->isRecording());
    EXPECT_EQ(starts - startsBefore, hold() == Hold::shortPress || hold() == Hold::refusedWhileBusy ? 0 : 1);
    EXPECT_EQ(stops, hold() == Hold::spoken || hold() == Hold::refusedWhileBusy ? 1 : 0);

    // The hook is still in step with the key: the next short press toggles as usual.
    const bool beforeTap = keyboard.capsLocked();
    keyboard.key("Caps_Lock", true);
    keyboard.key("Caps_Lock", false);
    QTest::qWait(300);
    EXPECT_EQ(keyboard.capsLocked(), !beforeTap);
}

class CapsLockOverManyHolds : public HoldFixture, public ::testing::WithParamInterface<bool> {
protected:
    bool lockBefore() const override { return GetParam(); }
};

// Dictation after dictation, each transcribed before the next: the lock never drifts.
TEST_P(CapsLockOverManyHolds, StaysAsBefore) {
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        keyboard.key("Caps_Lock", true);
        ASSERT_TRUE(waitFor([&] { return service->isRecording(); }));
        QTest::qWait(200);
        keyboard.key("Caps_Lock", false);
        ASSERT_TRUE(waitFor([&] { return stops == round; }));
        // The next press follows the moment the lock is back, before the runner has answered.
        ASSERT_TRUE(waitFor([&] { return keyboard.capsLocked() == lockBefore() && hook.pressesAsked == round; }));
        service->onTranscriptionStatus(QStringLiteral("note-%1").arg(round), QueueJobOutcome::completed);
        ASSERT_FALSE(service->isProcessing());
    }
    QTest::qWait(500);
    EXPECT_EQ(keyboard.capsLocked(), lockBefore());
    EXPECT_EQ(starts, 5);
}

INSTANTIATE_TEST_SUITE_P(EveryWayAHoldEnds, CapsLockAfterHold,
                         ::testing::Combine(::testing::Values(Hold::spoken, Hold::silentAtRelease, Hold::muted,
                                                              Hold::failedStart, Hold::refusedWhileBusy, Hold::shortPress),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(holdName(std::get<0>(info.param))) +
                                    (std::get<1>(info.param) ? "_LockOn" : "_LockOff");
                         });

INSTANTIATE_TEST_SUITE_P(FromBothLockStates, CapsLockOverManyHolds, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "LockOn" : "LockOff"; });

}  // namespace
}  // namespace quillora::test
