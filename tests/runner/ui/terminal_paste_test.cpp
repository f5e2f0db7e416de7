// The dictation's paste keystroke over the real X11 hook, into windows of other programs
// told apart by their WM_CLASS: a terminal gets the keys it pastes with, every other window
// Ctrl+V, and no key is left down in either. The transcript is in the primary selection
// too, which is what Shift+Insert pastes.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>

#include "core/services/desktop/clipboard_text.h"
#include "linux/x11_keyboard_hook.h"
#include "support/dictation/x_keyboard.h"
#include "support/x_keyboard_lock.h"

// Last: Xlib's macros (None, Bool, Status) would break the test framework's templates.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
constexpr unsigned long kNoWindow = None;
#undef None
#undef Bool
#undef Status

namespace quillora::test {
namespace {

constexpr int waitMs = 10000;

// A top-level window of another program with the given WM_CLASS (none when the instance
// is null), with the keyboard focus on it or on an inner window of it, as toolkits have.
// It keeps every key that reached it.
class OtherProgramWindow {
public:
    OtherProgramWindow(const char* instance, const char* className, bool focusInner) {
        display_ = XOpenDisplay(nullptr);
        if (!display_) return;
        const Window root = DefaultRootWindow(display_);
        top_ = XCreateSimpleWindow(display_, root, 0, 0, 200, 100, 0, 0, 0);
        const long keys = KeyPressMask | KeyReleaseMask;
        XSelectInput(display_, top_, keys | StructureNotifyMask);
        if (instance) {
            XClassHint hint{const_cast<char*>(instance), const_cast<char*>(className)};
            XSetClassHint(display_, top_, &hint);
        }
        focused_ = top_;
        if (focusInner) {
            focused_ = XCreateSimpleWindow(display_, top_, 0, 0, 100, 50, 0, 0, 0);
            XSelectInput(display_, focused_, keys);
            XMapWindow(display_, focused_);
        }
        XMapWindow(display_, top_);
        XSync(display_, False);
        XEvent event;
        do XWindowEvent(display_, top_, StructureNotifyMask, &event);
        while (event.type != MapNotify);
        XSetInputFocus(display_, focused_, RevertToParent, CurrentTime);
        XSync(display_, False);
    }
    ~OtherProgramWindow() {
        if (!display_) return;
        XDestroyWindow(display_, top_);
        XCloseDisplay(display_);
    }

    bool hasFocus() const {
        if (!display_) return false;
        Window focus = kNoWindow;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        return focus == focused_;
    }
    // Reads what arrived: each key that is not a modifier, with the modifiers held then.
    void collect() {
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != KeyPress && event.type != KeyRelease) continue;
            const KeySym symbol = XkbKeycodeToKeysym(display_, KeyCode(event.xkey.keycode), 0, 0);
            if (event.type == KeyRelease) {
                down_.erase(event.xkey.keycode);
                continue;
            }
            down_.insert(event.xkey.keycode);
            if (IsModifierKey(symbol)) continue;
            std::string chord;
            if (event.xkey.state & ControlMask) chord += "Ctrl+";
            if (event.xkey.state & ShiftMask) chord += "Shift+";
            chord += XKeysymToString(symbol);
            chords_.push_back(chord);
        }
    }
    const std::vector<std::string>& chords() const { return chords_; }
    // Keys pressed in this window and not yet released.
    bool keysDown() const { return !down_.empty(); }
    // No modifier is held on the server's keyboard, whatever window has the focus.
    bool modifiersUp() const {
        XkbStateRec state{};
        XkbGetState(display_, XkbUseCoreKbd, &state);
        return (state.mods & (ControlMask | ShiftMask | Mod1Mask)) == 0;
    }
    // The primary selection's text as another program reads it, none when no one answers.
    std::optional<QString> primarySelection() {
        const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
        const Atom property = XInternAtom(display_, "QUILLORA_TEST_PRIMARY", False);
        XConvertSelection(display_, XA_PRIMARY, utf8, property, top_, CurrentTime);
        XFlush(display_);
        std::optional<XSelectionEvent> answer;
        // The owner is this process's Qt connection: its event loop must run to answer.
        const bool answered = QTest::qWaitFor(
            [&] {
                XEvent event;
                if (XCheckTypedWindowEvent(display_, top_, SelectionNotify, &event)) answer = event.xselection;
                return answer.has_value();
            },
            waitMs);
        if (!answered || answer->property == kNoWindow) return std::nullopt;
        Atom type = kNoWindow;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display_, top_, property, 0, 1 << 16, True, AnyPropertyType, &type, &format, &count, &after,
                           &data);
        const QString text = data ? QString::fromUtf8(reinterpret_cast<const char*>(data), int(count)) : QString();
        if (data) XFree(data);
        return text;
    }

private:
    Display* display_ = nullptr;
    Window top_ = kNoWindow;
    Window focused_ = kNoWindow;
    std::vector<std::string> chords_;
    std::set<unsigned int> down_;
};

struct Target {
    const char* name;
    const char* instance;  // null: the window names no class
    const char* className;
    bool focusInner;
    std::string expected;
};

void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

class TerminalPasteTest : public ::testing::TestWithParam<Target> {
protected:
    void SetUp() override { ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the X server of scripts/test"; }
    XKeyboardLock keyboardLock;
    X11KeyboardHook hook;
};

TEST_P(TerminalPasteTest, TheFocusedWindowGetsItsPasteKeysAndNoKeyStaysDown) {
    const Target& target = GetParam();
    OtherProgramWindow window(target.instance, target.className, target.focusInner);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.hasFocus(); }, waitMs));

    bool sent = false;
    hook.simulatePaste([&sent] { sent = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent; }, waitMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            window.collect();
            return !window.chords().empty() && !window.keysDown();
        },
        waitMs))
        << "keys still down after: " << (window.chords().empty() ? std::string("nothing") : window.chords().front());
    EXPECT_EQ(window.chords(), std::vector<std::string>{target.expected});
    EXPECT_TRUE(window.modifiersUp());
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TerminalPasteTest,
    ::testing::Values(Target{"Xterm", "xterm", "XTerm", false, "Shift+Insert"},
                      Target{"RxvtUnicode", "urxvt", "URxvt", false, "Shift+Insert"},
                      Target{"GnomeTerminalInnerWindow", "gnome-terminal-server", "Gnome-terminal", true, "Ctrl+Shift+v"},
                      Target{"Konsole", "konsole", "konsole", false, "Ctrl+Shift+v"},
                      Target{"TextEditor", "gedit", "Gedit", false, "Ctrl+v"},
                      Target{"WindowWithoutClass", nullptr, nullptr, false, "Ctrl+v"}),
    [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

// A real xterm running a program that takes each key as it comes: the dictation reaches
// it as typed text, and the Enter typed after it is an ordinary end of line, not a key
// inserted literally after a control character.
TEST(XtermPaste, ADictationLandsAtTheCursorAndTheNextEnterEndsTheLine) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the X server of scripts/test";
    const QString xterm = QStandardPaths::findExecutable(QStringLiteral("xterm"));
    ASSERT_FALSE(xterm.isEmpty()) << "scripts/setup-deps installs xterm";
    XKeyboardLock keyboardLock;
    QTemporaryDir dir;
    const QString typed = dir.filePath(QStringLiteral("typed.txt"));
    const QString title = QStringLiteral("quillora-paste-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QProcess terminal;
    terminal.start(xterm, {QStringLiteral("-T"), title, QStringLiteral("-e"), QStringLiteral("/bin/sh"),
                           QStringLiteral("-c"), QStringLiteral("stty -icanon min 1; exec cat > \"$0\""), typed});
    ASSERT_TRUE(terminal.waitForStarted(waitMs));
    const auto found = XKeyboard::xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"), title});
    ASSERT_TRUE(found && !found->isEmpty()) << "xterm showed no window";
    ASSERT_TRUE(XKeyboard::focus(found->split(QLatin1Char('\n')).first().toULong()));
    const auto content = [&typed] {
        QFile file(typed);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };

    const QString text = QStringLiteral("echo dictated words");
    ClipboardText::copy(text);
    X11KeyboardHook hook;
    bool sent = false;
    hook.simulatePaste([&sent] { sent = true; });
    ASSERT_TRUE(QTest::qWaitFor([&sent] { return sent; }, waitMs));
    // xterm asks this process for the text; the event loop answers while the test waits.
    EXPECT_TRUE(QTest::qWaitFor([&] { return content() == text; }, waitMs))
        << "the program read: " << content().toStdString();
    ASSERT_TRUE(XKeyboard::xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return content() == text + QLatin1Char('\n'); }, waitMs))
        << "the program read: " << content().toStdString();
    terminal.kill();
    terminal.waitForFinished(waitMs);
}

TEST(DictationClipboard, TheTextIsInThePrimarySelectionForOtherPrograms) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the X server of scripts/test";
    ASSERT_TRUE(QGuiApplication::clipboard()->supportsSelection());
    OtherProgramWindow reader("xterm", "XTerm", false);
    const QString text = QStringLiteral("ls -l \u00e9t\u00e9");
    ClipboardText::copy(text);
    EXPECT_EQ(reader.primarySelection(), std::optional<QString>(text));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
}

}  // namespace
}  // namespace quillora::test
