#include "linux/x11_paste_keys.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace quillora {
namespace {

// How far up from the focused window a class is looked for (a toolkit's inner window
// up to its top-level).
constexpr int kAncestorsLooked = 16;

std::atomic<XErrorHandler> previousHandler{nullptr};

// The focused window may be gone by the time its class is read; Xlib's default answer to
// that BadWindow would end the program.
int ignoreVanishedWindow(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow) return 0;
    const XErrorHandler previous = previousHandler.load();
    return previous ? previous(display, error) : 0;
}

void installErrorHandler() {
    static std::once_flag once;
    std::call_once(once, [] { previousHandler = XSetErrorHandler(&ignoreVanishedWindow); });
}

bool classOf(Display* display, Window window, PasteChord::Keys* keys) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) return false;
    const std::string instance = hint.res_name ? hint.res_name : "";
    const std::string className = hint.res_class ? hint.res_class : "";
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    *keys = PasteChord::forWindowClass(instance, className);
    return true;
}

KeyCode keycodeOf(Display* display, KeySym symbol) { return XKeysymToKeycode(display, symbol); }

}  // namespace

PasteChord::Keys X11PasteKeys::forFocusedWindow(Display* display) {
    installErrorHandler();
    Window window = None;
    int revert = 0;
    XGetInputFocus(display, &window, &revert);
    PasteChord::Keys keys = PasteChord::Keys::ctrlV;
    for (int depth = 0; depth < kAncestorsLooked && window != None && window != PointerRoot; ++depth) {
        if (classOf(display, window, &keys)) return keys;
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) break;
        if (children) XFree(children);
        if (parent == root) break;
        window = parent;
    }
    return PasteChord::Keys::ctrlV;
}

void X11PasteKeys::type(Display* display, PasteChord::Keys keys) {
    std::vector<KeySym> held;
    KeySym key = XK_v;
    switch (keys) {
    case PasteChord::Keys::ctrlV: held = {XK_Control_L}; break;
    case PasteChord::Keys::ctrlShiftV: held = {XK_Control_L, XK_Shift_L}; break;
    case PasteChord::Keys::shiftInsert:
        held = {XK_Shift_L};
        key = XK_Insert;
        break;
    }
    for (const KeySym modifier : held) XTestFakeKeyEvent(display, keycodeOf(display, modifier), True, CurrentTime);
    XTestFakeKeyEvent(display, keycodeOf(display, key), True, CurrentTime);
    XTestFakeKeyEvent(display, keycodeOf(display, key), False, CurrentTime);
    // Released in reverse, so that no modifier stays down in the window.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(display, keycodeOf(display, *it), False, CurrentTime);
    XSync(display, False);
}

}  // namespace quillora
