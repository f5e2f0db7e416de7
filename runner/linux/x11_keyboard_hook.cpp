#include "linux/x11_keyboard_hook.h"

#include <QMetaObject>
#include <QTimer>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <utility>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "core/utils/trace_marks.h"
#include "linux/x11_paste_keys.h"

namespace quillora {

namespace {
// The pause before Ctrl+V, so that the user's own keys are up.
constexpr int kInjectionSettleMs = 50;
// How long the hook may take to see the injected CapsLock events.
constexpr int kInjectionWaitLimitMs = 500;

int keycodeOf(Display* display, KeySym symbol, int fallback) {
    const KeyCode code = XKeysymToKeycode(display, symbol);
    return code ? code : fallback;
}
}  // namespace

std::unique_ptr<KeyboardHook> KeyboardHook::create() { return std::make_unique<X11KeyboardHook>(); }

X11KeyboardHook::X11KeyboardHook(QObject* parent) : QObject(parent), pressLimit_(new QTimer(this)) {
    pressLimit_->setSingleShot(true);
    pressLimit_->setInterval(kInjectionWaitLimitMs);
    connect(pressLimit_, &QTimer::timeout, this, [this] { finishSimulatedPresses(false); });
}

X11KeyboardHook::~X11KeyboardHook() {
    stop();
    if (pasteThread_.joinable()) pasteThread_.join();
    if (control_) XCloseDisplay(control_);
}

Display* X11KeyboardHook::controlDisplay() {
    if (!control_) control_ = XOpenDisplay(nullptr);
    return control_;
}

bool X11KeyboardHook::lockedNow(Display* display) {
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return false;
    return (state.locked_mods & LockMask) != 0;
}

bool X11KeyboardHook::start(KeyHandler handler) {
    stop();
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "[HOTKEY] Failed to install keyboard hook. Error: no X display\n");
        return false;
    }
    int opcode = 0, event = 0, error = 0;
    int major = 2, minor = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        std::fprintf(stderr, "[HOTKEY] Failed to install keyboard hook. Error: XInput2 is not available\n");
        XCloseDisplay(display);
        return false;
    }
    unsigned char maskBits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(maskBits, XI_RawKeyPress);
    XISetMask(maskBits, XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof maskBits), maskBits};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XSync(display, False);

    capsKeycode_ = keycodeOf(display, XK_Caps_Lock, 66);
    pauseKeycode_ = keycodeOf(display, XK_Pause, 127);
    capsLockDown_ = false;
    pauseDown_ = false;
    injectedCapsEvents_ = 0;
    lockBeforePress_ = lockedNow(display);
    handler_ = std::move(handler);

    wakeFd_ = eventfd(0, EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        XCloseDisplay(display);
        return false;
    }
    running_ = true;
    try {
        hookThread_ = std::thread(&X11KeyboardHook::hookThreadMain, this, display);
    } catch (const std::system_error&) {
        running_ = false;
        ::close(wakeFd_);
        wakeFd_ = -1;
        XCloseDisplay(display);
        return false;
    }
    return true;
}

bool X11KeyboardHook::stop() {
    if (hookThread_.joinable()) {
        const uint64_t one = 1;
        if (::write(wakeFd_, &one, sizeof one) < 0) std::perror("[HOTKEY] wake hook thread");
        hookThread_.join();
        std::printf("[HOTKEY] Keyboard hook removed\n");
        std::fflush(stdout);
    }
    if (wakeFd_ >= 0) ::close(wakeFd_);
    wakeFd_ = -1;
    capsLockDown_ = false;
    pauseDown_ = false;
    return running_.exchange(false);
}

void X11KeyboardHook::hookThreadMain(Display* display) {
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    while (true) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            XGenericEventCookie* cookie = &event.xcookie;
            if (cookie->type != GenericEvent || !XGetEventData(display, cookie)) continue;
            if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
                const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
                if (!(raw->flags & XIKeyRepeat)) handleRawKey(display, raw->detail, cookie->evtype == XI_RawKeyPress);
            }
            XFreeEventData(display, cookie);
        }
        if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
        if (fds[1].revents & POLLIN) break;
        if (fds[0].revents & (POLLERR | POLLHUP)) break;
    }
    XCloseDisplay(display);
}

void X11KeyboardHook::handleRawKey(Display* display, int keycode, bool down) {
    const bool caps = keycode == capsKeycode_;
    if (!caps && keycode != pauseKeycode_) return;
    if (caps && injectedCapsEvents_.load() > 0) {
        if (--injectedCapsEvents_ == 0) {
            // Taken here, in step with the keys: the user's next press may be right behind, and
            // a lock read later would already hold its toggle.
            if (!capsLockDown_) lockBeforePress_ = lockAfterInjection_.load();
            QMetaObject::invokeMethod(this, [this] { finishSimulatedPresses(true); }, Qt::QueuedConnection);
        }
        return;
    }
    std::atomic_bool& held = caps ? capsLockDown_ : pauseDown_;
    if (down == held.load()) return;  // a repeat, or a release whose press we never saw
    held = down;
    if (caps && !down) TraceMarks::mark("hook: CapsLock up");
    // Read once the release is through, which is when X has settled the lock.
    if (caps && !down) lockBeforePress_ = lockedNow(display);
    const Key key = caps ? Key::capsLock : Key::pause;
    QMetaObject::invokeMethod(
        this, [this, key, down] { if (running_ && handler_) handler_(key, down); }, Qt::QueuedConnection);
}

bool X11KeyboardHook::capsLockState() {
    // While held, report what the press leads to, as the toggle-at-press platforms do.
    if (running_ && capsLockDown_) return !lockBeforePress_;
    Display* display = controlDisplay();
    return display && lockedNow(display);
}

void X11KeyboardHook::simulateCapsLockPress(std::function<void()> done) {
    Display* display = controlDisplay();
    if (!display) {
        if (done) done();
        return;
    }
    const KeyCode caps = static_cast<KeyCode>(keycodeOf(display, XK_Caps_Lock, 66));
    TraceMarks::mark("runner: CapsLock press simulated");
    pressesUnderWay_.push_back(std::move(done));
    lockAfterInjection_ = !lockedNow(display);
    if (running_) injectedCapsEvents_ += 2;
    XTestFakeKeyEvent(display, caps, True, CurrentTime);
    XTestFakeKeyEvent(display, caps, False, CurrentTime);
    XSync(display, False);
    // The hook skips the two events as they come and then ends the press; should they never
    // come, the limit does. Without a hook there is nothing to wait for.
    if (!running_) {
        finishSimulatedPresses(false);
        return;
    }
    pressLimit_->start();
}

void X11KeyboardHook::finishSimulatedPresses(bool seen) {
    pressLimit_->stop();
    injectedCapsEvents_ = 0;
    // While the user holds the key the lock is mid-press; its release reads it.
    if (!seen && !capsLockDown_)
        if (Display* display = controlDisplay()) lockBeforePress_ = lockedNow(display);
    TraceMarks::mark("runner: CapsLock press seen");
    const std::vector<std::function<void()>> callers = std::exchange(pressesUnderWay_, {});
    for (const auto& done : callers)
        if (done) done();
}

void X11KeyboardHook::simulatePaste(std::function<void()> done) {
    TraceMarks::mark("runner: paste asked");
    if (pasteThread_.joinable()) pasteThread_.join();
    try {
        pasteThread_ = std::thread(&X11KeyboardHook::pasteThreadMain, this, done);
    } catch (const std::system_error&) {
        std::fprintf(stderr, "[HOTKEY] Paste not simulated: no thread for it\n");
        if (done) done();
    }
}

void X11KeyboardHook::pasteThreadMain(std::function<void()> done) {
    const auto typeAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(kInjectionSettleMs);
    // Connected while waiting, so the keys go out the moment the pause is over.
    Display* display = XOpenDisplay(nullptr);
    std::this_thread::sleep_until(typeAt);
    if (display) {
        // Read at the moment of the paste: the focus may have moved since the copy.
        const PasteChord::Keys keys = X11PasteKeys::forFocusedWindow(display);
        X11PasteKeys::type(display, keys);
        TraceMarks::mark("runner: Ctrl+V sent");
        if (keys != PasteChord::Keys::ctrlV) {
            std::printf("[HOTKEY] Pasted with %s\n", PasteChord::name(keys));
            std::fflush(stdout);
        }
        XCloseDisplay(display);
    }
    QMetaObject::invokeMethod(this, [done = std::move(done)] { if (done) done(); }, Qt::QueuedConnection);
}

}  // namespace quillora
