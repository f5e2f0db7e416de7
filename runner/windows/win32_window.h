#pragma once

#include <windows.h>

namespace quillora {

// A top-level Win32 window that hosts one child content window (the engine's view).
// Subclasses hook in through OnCreate, OnDestroy and HandleMessage.
class Win32Window {
public:
    struct Point {
        unsigned int x;
        unsigned int y;
    };
    struct Size {
        unsigned int width;
        unsigned int height;
    };

    // The class name the single-instance and show-window searches look for.
    static constexpr const wchar_t* kWindowClassName = L"QUILLORA_RUNNER_WIN32_WINDOW";

    Win32Window();
    virtual ~Win32Window();

    // Origin and size in logical pixels, scaled by the DPI of the monitor at the origin.
    // The window is created hidden; true when it exists and OnCreate succeeded.
    bool Create(const wchar_t* title, const Point& origin, const Size& size);
    // Returns whether the window was visible before.
    bool Show();
    void Destroy();
    void SetChildContent(HWND content);
    HWND GetHandle() const { return window_; }
    RECT GetClientArea() const;
    void SetQuitOnClose(bool quitOnClose) { quitOnClose_ = quitOnClose; }

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool OnCreate() { return true; }
    virtual void OnDestroy() {}

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    static void ApplyFrameTheme(HWND window);
    static const wchar_t* RegisterWindowClass();
    static void UnregisterWindowClass();

    HWND window_ = nullptr;
    HWND child_ = nullptr;
    bool quitOnClose_ = false;

    static int liveWindows_;
    static bool classRegistered_;
};

}  // namespace quillora
