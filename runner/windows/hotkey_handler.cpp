/*
 * Turns CapsLock and Pause/Break key events into calls on the application's method channel.
 * Start() launches a thread that installs the hook, then waits for its report. KeyboardHookProc
 * runs on that thread, picks edges out of the raw key events and posts them to the main window,
 * and DispatchHotkeyEvent translates the posted value into a method name. Requests in the other
 * direction enter at HandleMethodCall. A hook procedure gets no context argument, so it reaches
 * the handler through instance_, while the atomic running_ and simulating_ tell it when to let
 * events pass unexamined.
 */
#include "windows/hotkey_handler.h"

#include <mmsystem.h>

#include <cstdio>

#include "windows/win32_strings.h"
#include "windows/win32_window.h"

namespace quillora {

namespace {
constexpr const char* kChannelName = "com.quillora/desktop_hotkeys";
constexpr BYTE kCapsLockScanCode = 0x3A;
// Long enough for the hook thread to see (and ignore) the injected CapsLock events.
constexpr DWORD kInjectionSettleMs = 50;
// Installing the hook takes milliseconds; a thread that has not reported by then is
// given up on, so that the UI thread never waits for it without end.
constexpr DWORD kHookStartTimeoutMs = 5000;
}  // namespace

HotkeyHandler* HotkeyHandler::instance_ = nullptr;

HotkeyHandler::HotkeyHandler() { instance_ = this; }

// The hook thread is joined before instance_ is cleared, because the hook procedure works on this
// object's members while that thread runs.
HotkeyHandler::~HotkeyHandler() {
    Stop();
    instance_ = nullptr;
    channel_.reset();
}

void HotkeyHandler::Initialize(NativeMessenger& messenger, HWND mainWindow) {
    mainWindow_ = mainWindow;
    channel_ = std::make_unique<NativeMethodChannel>(messenger, kChannelName);
    // The callback captures this, so the channel must not outlive the handler; the destructor
    // drops it.
    channel_->setMethodCallHandler(
        [this](const MethodCall& call, NativeMethodChannel::ResponseHandler respond) { HandleMethodCall(call, respond); });
    std::printf("[HOTKEY] Method channel initialized\n");
    std::fflush(stdout);
}

// Shared by Start() and the hook thread, which may outlive a Start() that gave up on it:
// whichever of the two lets go last frees it.
struct HotkeyHandler::HookThreadStart {
    HotkeyHandler* handler = nullptr;
    HANDLE ready = nullptr;
    std::atomic_bool installed{false};
    std::atomic_int owners{2};

    // fetch_sub returns the count before the subtraction: the first release sees 2 and leaves the
    // block alone, the second sees 1, closes the event and deletes the block. Neither side may
    // touch the block after its own release.
    void release() {
        if (owners.fetch_sub(1) == 1) {
            CloseHandle(ready);
            delete this;
        }
    }
};

DWORD WINAPI HotkeyHandler::HookThreadEntry(void* start) {
    auto* args = static_cast<HookThreadStart*>(start);
    args->handler->HookThreadMain(*args);
    return 0;
}

// WM_QUIT makes GetMessageW in the hook thread return 0, which ends its loop and lets it remove
// the hook. With no thread to join, only the id is cleared, so calling this twice in a row does no
// harm.
void HotkeyHandler::JoinHookThread() {
    if (hookThread_) {
        PostThreadMessageW(hookThreadId_, WM_QUIT, 0, 0);
        WaitForSingleObject(hookThread_, INFINITE);
        CloseHandle(hookThread_);
        hookThread_ = nullptr;
    }
    hookThreadId_ = 0;
}

// Starting while already running is a restart: the old thread is joined first, and the key
// trackers are reset only after that, since the hook procedure changes them on its own thread.
bool HotkeyHandler::Start() {
    if (running_.load()) {
        JoinHookThread();
        running_.exchange(false);
    }
    capsLock_.reset();
    pause_.reset();

    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!ready) return false;
    auto* start = new HookThreadStart;
    start->handler = this;
    start->ready = ready;
    // Set before the thread exists, because the hook procedure ignores every key while running_ is
    // false and the hook may deliver events before Start() returns.
    running_.exchange(true);
    DWORD threadId = 0;
    hookThread_ = CreateThread(nullptr, 0, &HotkeyHandler::HookThreadEntry, start, 0, &threadId);
    if (!hookThread_) {
        // The system refused a thread: no hook, not running, and the application goes on
        // without hotkeys after the HOOK_FAILED reply.
        CloseHandle(ready);
        // No thread exists to give up its share, so the block is freed directly instead of through
        // release().
        delete start;
        running_.exchange(false);
        return false;
    }
    // Two outcomes are kept apart here: no report in time, where the thread may still be busy, and
    // a report without a hook, where it is about to end and can be waited for. The result is read
    // before release(), which may free the block.
    const bool reported = WaitForSingleObject(ready, kHookStartTimeoutMs) == WAIT_OBJECT_0;
    const bool installed = reported && start->installed.load();
    start->release();
    if (installed) {
        std::printf("[HOTKEY] Keyboard hook installed. Listening for: CapsLock + Pause/Break\n");
        std::fflush(stdout);
        return true;
    }
    if (!reported) {
        std::fprintf(stderr, "[HOTKEY] The keyboard hook did not start within %lu ms\n", kHookStartTimeoutMs);
        // Not running any more: a hook it installs late passes every event on untouched,
        // and its message loop ends on the quit message once it has one.
        running_.exchange(false);
        PostThreadMessageW(threadId, WM_QUIT, 0, 0);
        CloseHandle(hookThread_);
        hookThread_ = nullptr;
        hookThreadId_ = 0;
        return false;
    }
    // The thread has already ended after reporting; this only reaps it.
    WaitForSingleObject(hookThread_, INFINITE);
    CloseHandle(hookThread_);
    hookThread_ = nullptr;
    hookThreadId_ = 0;
    running_.exchange(false);
    return false;
}

// Returns whether the listener was running. The trackers are reset after the join so that the hook
// procedure cannot be using them.
bool HotkeyHandler::Stop() {
    JoinHookThread();
    const bool wasRunning = running_.exchange(false);
    capsLock_.reset();
    pause_.reset();
    return wasRunning;
}

void HotkeyHandler::HookThreadMain(HookThreadStart& start) {
    hookThreadId_ = GetCurrentThreadId();
    MSG message;
    // Peeking forces Windows to create this thread's message queue. Without a queue, a WM_QUIT
    // posted by JoinHookThread would be lost and its endless wait would never finish.
    PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    hook_ = SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardHookProc, GetModuleHandleW(nullptr), 0);
    if (!hook_) {
        std::fprintf(stderr, "[HOTKEY] Failed to install keyboard hook. Error: %lu\n", GetLastError());
        SetEvent(start.ready);
        start.release();
        return;
    }
    // Stored before the event is signalled: Start() reads it as soon as it wakes, and a false
    // there would send it down the path that waits for this thread to end.
    start.installed.store(true);
    SetEvent(start.ready);
    start.release();
    // Windows calls a low-level hook in the context of the thread that installed it, so this loop
    // must keep running for key events to arrive.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
    std::printf("[HOTKEY] Keyboard hook removed\n");
    std::fflush(stdout);
}

LRESULT CALLBACK HotkeyHandler::KeyboardHookProc(int code, WPARAM wparam, LPARAM lparam) {
    HotkeyHandler* self = instance_;
    if (code >= 0 && self && self->running_.load() && !self->simulating_.load()) {
        const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam);
        const bool down = wparam == WM_KEYDOWN || wparam == WM_SYSKEYDOWN;
        const bool up = wparam == WM_KEYUP || wparam == WM_SYSKEYUP;
        // Keys another program (a remote desktop, a macro tool, our own CapsLock restore
        // after the settle time) sends are not the user holding the hotkey.
        const bool injected = (event->flags & (LLKHF_INJECTED | LLKHF_LOWER_IL_INJECTED)) != 0;
        // Zero means there is nothing to post, which works because the HotkeyEvent values start at
        // 1. The edge is posted rather than sent, so the hook returns at once and keyboard input
        // is not held up by the UI thread.
        auto edge = [&](HotkeyEdgeTracker& key, WPARAM downEvent, WPARAM upEvent) {
            WPARAM post = 0;
            switch (key.onEvent(down, up, injected)) {
            case HotkeyEdgeTracker::Edge::pressed: post = downEvent; break;
            case HotkeyEdgeTracker::Edge::released: post = upEvent; break;
            case HotkeyEdgeTracker::Edge::none: break;
            }
            if (post && self->mainWindow_) PostMessageW(self->mainWindow_, kHotkeyEventMessage, post, 0);
        };
        if (event->vkCode == VK_CAPITAL) edge(self->capsLock_, kCapsLockDown, kCapsLockUp);
        else if (event->vkCode == VK_PAUSE) edge(self->pause_, kPauseDown, kPauseUp);
    }
    // Never swallowed: CapsLock keeps toggling and Pause reaches the foreground application.
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Takes the value posted by the hook procedure; an unknown value, or an event before Initialize(),
// is dropped.
void HotkeyHandler::DispatchHotkeyEvent(WPARAM event) {
    if (!channel_) return;
    const char* method = nullptr;
    switch (event) {
    case kCapsLockDown: method = "onHotkeyDown"; break;
    case kCapsLockUp: method = "onHotkeyUp"; break;
    case kPauseDown: method = "onPauseDown"; break;
    case kPauseUp: method = "onPauseUp"; break;
    default: return;
    }
    channel_->invokeMethod(method);
}

void HotkeyHandler::SimulateCapsLockPress() {
    std::printf("[HOTKEY] Simulating CapsLock press/release\n");
    std::fflush(stdout);
    // The hook sees the injected keys on its own thread, after keybd_event has returned, so the
    // flag stays up through the sleep. The caller is blocked for those 50 ms.
    simulating_.exchange(true);
    keybd_event(VK_CAPITAL, kCapsLockScanCode, KEYEVENTF_EXTENDEDKEY, 0);
    keybd_event(VK_CAPITAL, kCapsLockScanCode, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
    Sleep(kInjectionSettleMs);
    simulating_.exchange(false);
}

bool HotkeyHandler::ShowMainWindow() {
    HWND window = FindWindowW(Win32Window::kWindowClassName, nullptr);
    if (!window) window = FindWindowW(nullptr, L"Quillora");
    if (!window) window = FindWindowW(nullptr, L"quillora");
    if (!window) return false;
    // A minimized window needs SW_RESTORE to come back. The result is that of SetForegroundWindow,
    // which Windows may refuse, so false can also mean shown but not in front.
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOWNORMAL);
    return SetForegroundWindow(window) != FALSE;
}

bool HotkeyHandler::SimulatePaste() {
    std::printf("[HOTKEY] Simulating Ctrl+V paste\n");
    std::fflush(stdout);
    Sleep(kInjectionSettleMs);
    // V goes down and up while Ctrl is held; another order would type a plain v. keybd_event
    // reports no result, so the method returns true whatever the target does with the keys.
    keybd_event(VK_CONTROL, 0, 0, 0);
    keybd_event('V', 0, 0, 0);
    keybd_event('V', 0, KEYEVENTF_KEYUP, 0);
    keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
    return true;
}

bool HotkeyHandler::PlaySoundFile(const std::wstring& path) {
    std::printf("[HOTKEY] Playing notification sound\n");
    std::fflush(stdout);
    if (path.empty()) {
        // A null sound name stops whatever PlaySoundW is still playing, and the system beep takes
        // its place. With a path, playback is asynchronous, so true means started, not finished.
        PlaySoundW(nullptr, nullptr, SND_ASYNC);
        MessageBeep(MB_OK);
        return true;
    }
    if (!PlaySoundW(path.c_str(), nullptr, SND_FILENAME | SND_ASYNC)) {
        std::fprintf(stderr, "[HOTKEY] Failed to play sound. Error: %lu\n", GetLastError());
        MessageBeep(MB_OK);
        return false;
    }
    return true;
}

void HotkeyHandler::HandleMethodCall(const MethodCall& call, NativeMethodChannel::ResponseHandler respond) {
    const std::string& method = call.method;
    if (method == "startHotkeyListener") {
        if (Start()) respond(MethodResponse::success(EncodableValue(true)));
        else respond(MethodResponse::error("HOOK_FAILED", std::string("Failed to start keyboard hook")));
    } else if (method == "stopHotkeyListener") {
        Stop();
        respond(MethodResponse::success(EncodableValue(true)));
    } else if (method == "getCapsLockState") {
        // The low bit of GetKeyState is the toggle state and the high bit tells whether the key is
        // held: 0x0001 gives true, while a key held with the light off gives false.
        respond(MethodResponse::success(EncodableValue((GetKeyState(VK_CAPITAL) & 0x0001) != 0)));
    } else if (method == "simulateCapsLockPress") {
        SimulateCapsLockPress();
        respond(MethodResponse::success(EncodableValue(true)));
    } else if (method == "simulatePaste") {
        respond(MethodResponse::success(EncodableValue(SimulatePaste())));
    } else if (method == "showWindow") {
        respond(MethodResponse::success(EncodableValue(ShowMainWindow())));
    } else if (method == "playNotificationSound") {
        const EncodableValue* path = call.arguments.find("path");
        // A missing path, or one that is not a string, becomes the empty string and so plays the
        // system beep.
        const std::string utf8 = path && path->is<std::string>() ? *path->getIf<std::string>() : std::string();
        respond(MethodResponse::success(EncodableValue(PlaySoundFile(Utf8ToWide(utf8)))));
    } else {
        respond(MethodResponse::notImplemented());
    }
}

}  // namespace quillora
