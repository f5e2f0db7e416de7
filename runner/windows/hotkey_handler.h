#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

#include "hotkey_edge_tracker.h"
#include "native_method_channel.h"

namespace quillora {

// The runner's end of com.quillora/desktop_hotkeys: a low-level keyboard hook on a thread of
// its own watches CapsLock and Pause/Break and posts each edge to the main window, whose
// UI thread forwards it to the application; the application's calls read and toggle
// CapsLock, inject Ctrl+V, show the window and play the notification sound.
class HotkeyHandler {
public:
    static constexpr UINT kHotkeyEventMessage = WM_APP + 0x48;
    enum HotkeyEvent : WPARAM { kCapsLockDown = 1, kCapsLockUp = 2, kPauseDown = 3, kPauseUp = 4 };

    HotkeyHandler();
    ~HotkeyHandler();
    HotkeyHandler(const HotkeyHandler&) = delete;
    HotkeyHandler& operator=(const HotkeyHandler&) = delete;

    void Initialize(NativeMessenger& messenger, HWND mainWindow);
    bool Start();
    bool Stop();
    void DispatchHotkeyEvent(WPARAM event);

private:
    void HandleMethodCall(const MethodCall& call, NativeMethodChannel::ResponseHandler respond);
    struct HookThreadStart;
    static DWORD WINAPI HookThreadEntry(void* start);
    void HookThreadMain(HookThreadStart& start);
    static LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wparam, LPARAM lparam);
    static bool ShowMainWindow();
    static bool SimulatePaste();
    static bool PlaySoundFile(const std::wstring& path);
    void SimulateCapsLockPress();
    void JoinHookThread();

    static HotkeyHandler* instance_;

    std::unique_ptr<NativeMethodChannel> channel_;
    HWND mainWindow_ = nullptr;
    HANDLE hookThread_ = nullptr;  // joinable while not null
    DWORD hookThreadId_ = 0;
    HHOOK hook_ = nullptr;
    std::atomic_bool running_{false};
    std::atomic_bool simulating_{false};
    HotkeyEdgeTracker capsLock_;
    HotkeyEdgeTracker pause_;
};

}  // namespace quillora
