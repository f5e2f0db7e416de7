// The hotkeys channel over the real X11 hook: keys are pressed with xdotool on the test's
// X server and the application's end of the channel records what reaches it.
#include "desktop_hotkeys_channel.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "core/platform/method_channel.h"
#include "host_messenger.h"
#include "linux/qt_sound_player.h"
#include "linux/x11_keyboard_hook.h"
#include "support/x_keyboard_lock.h"

namespace quillora::test {
namespace {

// Blocks until the command has exited, so the key events have been sent by the time the next line
// runs. The asserts return from this helper only: a failed command marks the test as failed, but
// the caller carries on.
void xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(process.waitForFinished(10000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// The X server's lock state right now: a hook that is not started reads it unadjusted.
bool capsLocked() {
    X11KeyboardHook probe;
    return probe.capsLockState();
}

class HotkeysFixture : public ::testing::Test {
protected:
    // Tests without a parameter start with the lock off; the parameterized suite overrides this to
    // run from both states.
    virtual bool initialCapsLock() const { return false; }

    XKeyboardLock keyboardLock;

    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the X server of scripts/test";
        // Both starting states matter: X turns the lock off only at the release.
        if (capsLocked() != initialCapsLock()) xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")});
        // A fatal failure in SetUp skips the test body, so no case runs from the wrong lock state.
        ASSERT_EQ(capsLocked(), initialCapsLock());
        // Stands in for the application: it keeps only the method names, in order of arrival, and
        // answers each call with true.
        app.setMethodCallHandler([this](MethodCall call) -> QCoro::Task<MethodResponse> {
            received.push_back(call.method);
            co_return MethodResponse::success(EncodableValue(true));
        });
    }

    void TearDown() override {
        // The channel goes first, while the messenger, hook and sound player it was built on still
        // exist. A lock left on is then tapped off for whichever test follows.
        channel.reset();
        if (capsLocked()) xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")});
    }

    MethodResponse call(const std::string& method, EncodableValue arguments = {}) {
        // Waiting runs an event loop until the reply is there, so key events can be added to the
        // received list during a call.
        return QCoro::waitFor(app.invokeMethod(method, std::move(arguments)));
    }

    // Needs both a successful response and the value true; a hook that could not start must not
    // pass as a listener that merely saw no keys.
    void startListener() {
        const auto response = call("startHotkeyListener", EncodableMap{{EncodableValue("hotkey"), EncodableValue("caps_lock")}});
        ASSERT_TRUE(response.isSuccess()) << response.errorCode();
        ASSERT_EQ(response.value(), EncodableValue(true));
    }

    // Everything the hook saw before a Pause press and release has reached the application
    // once onPauseUp has: events arrive in order. Returns what came before the barrier.
    std::vector<std::string> eventsUpToABarrier() {
        // The listener has to be running, or onPauseUp never comes and the wait lasts its full 10
        // seconds before it fails.
        xdotool({QStringLiteral("key"), QStringLiteral("Pause")});
        EXPECT_TRUE(QTest::qWaitFor([&] { return !received.empty() && received.back() == "onPauseUp"; }, 10000));
        // Cuts off the barrier's own two events: from onHotkeyDown, onHotkeyUp, onPauseDown,
        // onPauseUp the first two remain. The minimum keeps the range valid when fewer than two
        // arrived, as after a timeout: with one entry it steps back by one and returns nothing.
        std::vector<std::string> before(received.begin(), received.end() - std::min<size_t>(2, received.size()));
        received.clear();
        return before;
    }

    bool capsLockStateReply() {
        const auto response = call("getCapsLockState");
        EXPECT_TRUE(response.isSuccess());
        // A reply that holds no bool counts as off. The pointer refers into the response, which
        // lives until the return.
        const auto* value = response.value().getIf<bool>();
        return value && *value;
    }

    HostMessenger messenger;
    QuilloraMessenger appMessenger = messenger.appMessenger();
    MethodChannel app{appMessenger, DesktopHotkeysChannel::kChannelName};
    X11KeyboardHook hook;
    QtSoundPlayer sound;
    int shows = 0;
    // Declared after the objects it takes by reference, since members are built in order of
    // declaration. The callback counts the requests to show the window and answers true: the first
    // raises the count from 0 to 1, which is above 0.
    std::unique_ptr<DesktopHotkeysChannel> channel = std::make_unique<DesktopHotkeysChannel>(
        messenger, hook, sound, [this] { return ++shows > 0; });
    std::vector<std::string> received;
};

class DesktopHotkeysChannelTest : public HotkeysFixture, public ::testing::WithParamInterface<bool> {
protected:
    bool initialCapsLock() const override { return GetParam(); }
};

TEST_P(DesktopHotkeysChannelTest, HeldCapsLockGivesOneDownAndOneUpAndTheAppCanRestoreTheLock) {
    const bool initial = GetParam();
    startListener();

    xdotool({QStringLiteral("keydown"), QStringLiteral("Caps_Lock")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, 10000));
    EXPECT_EQ(received, std::vector<std::string>{"onHotkeyDown"});
    // What the application reads to remember the state before the press.
    EXPECT_EQ(capsLockStateReply(), !initial);

    // Holding the key for a while gives unwanted extra events time to arrive; the exact comparison
    // after the release would show them.
    QTest::qWait(500);
    xdotool({QStringLiteral("keyup"), QStringLiteral("Caps_Lock")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() >= 2; }, 10000));
    EXPECT_EQ(received, (std::vector<std::string>{"onHotkeyDown", "onHotkeyUp"}));
    // The key was passed on: the system toggled the lock as usual.
    EXPECT_EQ(capsLocked(), !initial);
    EXPECT_EQ(capsLockStateReply(), !initial);
    received.clear();

    // Restoring the state before the dictation reaches the application as no key event.
    EXPECT_TRUE(call("simulateCapsLockPress").isSuccess());
    // Read without any wait, so the reply to simulateCapsLockPress may come only once the lock has
    // really changed.
    EXPECT_EQ(capsLocked(), initial);
    EXPECT_EQ(capsLockStateReply(), initial);
    EXPECT_TRUE(eventsUpToABarrier().empty());
}

TEST_P(DesktopHotkeysChannelTest, PauseAndAltCapsLockAreReported) {
    startListener();
    // Alt goes down first and comes up last, so CapsLock is pressed and released with Alt held.
    // The expected list has no entry for Alt itself, and the combination reports the same pair as
    // CapsLock alone.
    xdotool({QStringLiteral("keydown"), QStringLiteral("Alt_L"), QStringLiteral("Caps_Lock")});
    xdotool({QStringLiteral("keyup"), QStringLiteral("Caps_Lock"), QStringLiteral("Alt_L")});
    xdotool({QStringLiteral("key"), QStringLiteral("Pause")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() >= 4; }, 10000));
    EXPECT_EQ(received, (std::vector<std::string>{"onHotkeyDown", "onHotkeyUp", "onPauseDown", "onPauseUp"}));
}

TEST_P(DesktopHotkeysChannelTest, ReleaseOfAPressBeforeTheHookIsNotReported) {
    // The key is already down when the hook starts. Its release alone would give the application
    // an up without a down. That nothing arrives cannot be waited for directly, hence the barrier.
    xdotool({QStringLiteral("keydown"), QStringLiteral("Caps_Lock")});
    startListener();
    xdotool({QStringLiteral("keyup"), QStringLiteral("Caps_Lock")});
    EXPECT_TRUE(eventsUpToABarrier().empty());
}

TEST_P(DesktopHotkeysChannelTest, StartingTwiceKeepsOneHookAndStopEndsIt) {
    startListener();
    // The second start must answer true as well. Were the keys handled twice, the single tap below
    // would give four events instead of two.
    startListener();
    xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")});
    EXPECT_EQ(eventsUpToABarrier(), (std::vector<std::string>{"onHotkeyDown", "onHotkeyUp"}));

    EXPECT_EQ(call("stopHotkeyListener").value(), EncodableValue(true));
    EXPECT_FALSE(hook.isRunning());
    xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock"), QStringLiteral("Pause")});
    // The barrier is no use here, because Pause is not reported either once the listener has
    // stopped; a fixed wait takes its place.
    QTest::qWait(300);
    EXPECT_TRUE(received.empty());
}

INSTANTIATE_TEST_SUITE_P(CapsLockStartingState, DesktopHotkeysChannelTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "on" : "off"; });

using DesktopHotkeysMethodsTest = HotkeysFixture;

TEST_F(DesktopHotkeysMethodsTest, SoundWindowAndUnknownMethods) {
    QTemporaryDir dir;
    const std::string missing = dir.filePath(QStringLiteral("missing.wav")).toStdString();
    // A path that is empty, absent or of another type is answered with true; only a path naming a
    // file that does not exist gives false. The missing file is placed in a fresh folder, so it
    // cannot exist by chance.
    struct Case {
        const char* name;
        EncodableValue arguments;
        bool expected;
    } cases[] = {
        {"emptyPath", EncodableMap{{EncodableValue("path"), EncodableValue("")}}, true},
        {"noArguments", EncodableValue(), true},
        {"pathNotAString", EncodableMap{{EncodableValue("path"), EncodableValue(int32_t{3})}}, true},
        {"missingFile", EncodableMap{{EncodableValue("path"), EncodableValue(missing)}}, false},
    };
    for (const auto& c : cases) {
        const auto response = call("playNotificationSound", c.arguments);
        ASSERT_TRUE(response.isSuccess()) << c.name;
        EXPECT_EQ(response.value(), EncodableValue(c.expected)) << c.name;
    }
    EXPECT_EQ(call("showWindow").value(), EncodableValue(true));
    EXPECT_EQ(shows, 1);
    // Neither name is handled at this end of the channel, and the caller learns that through a
    // not-implemented response rather than an error or a value.
    EXPECT_TRUE(call("mergeAudioFiles").isNotImplemented());
    EXPECT_TRUE(call("onHotkeyToggle").isNotImplemented());
}

}  // namespace
}  // namespace quillora::test
