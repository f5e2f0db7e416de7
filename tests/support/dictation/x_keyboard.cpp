/*
 * Drives the X server's keyboard and focus for tests over two routes. Key events and the lock
 * state go through the object's own display connection; focus changes run xdotool as a child
 * process and work without that connection. With no display open, key presses do nothing and the
 * lock reads as off. Lock and focus are both read back after an attempt, since sending a request
 * does not prove the state changed.
 */
#include "support/dictation/x_keyboard.h"

#include <QProcess>
#include <QTest>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <optional>

namespace quillora::test {

XKeyboard::XKeyboard() : display_(XOpenDisplay(nullptr)) {}

XKeyboard::~XKeyboard() {
    if (display_) XCloseDisplay(display_);
}

void XKeyboard::key(const char* keysymName, bool down) {
    if (!display_) return;
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysymName));
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
    // Xlib buffers requests; the sync sends them and waits until the server has processed them, so
    // a lock state read next already reflects this key.
    XSync(display_, False);
}

bool XKeyboard::capsLocked() {
    if (!display_) return false;
    XkbStateRec state{};
    XkbGetState(display_, XkbUseCoreKbd, &state);
    return (state.locked_mods & LockMask) != 0;
}

void XKeyboard::setCapsLock(bool locked) {
    for (int i = 0; i < 3 && capsLocked() != locked; ++i) {
        key("Caps_Lock", true);
        key("Caps_Lock", false);
    }
}

std::optional<QString> XKeyboard::xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

unsigned long XKeyboard::focusedWindow() {
    const auto out = xdotool({QStringLiteral("getwindowfocus")});
    return out ? out->toULong() : 0;
}

bool XKeyboard::focus(unsigned long window) {
    // Without a window manager nothing else hands the focus over.
    for (int attempt = 0; attempt < 20; ++attempt) {
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
        QTest::qWait(50);
        if (focusedWindow() == window) return true;
    }
    return false;
}

}  // namespace quillora::test
