/*
 * Ties a native top-level window to a C++ object, so that window messages drive the object's
 * state. Create registers the shared window class when needed and hands the object to
 * CreateWindowExW; WindowProc stores that pointer during WM_NCCREATE and passes later messages to
 * HandleMessage. A close by the user and a call to Destroy both arrive at WM_DESTROY, so Destroy
 * has to stand being entered again. An unlocked count of live objects decides when the class is
 * unregistered, so windows belong on one thread.
 */
#include "windows/win32_window.h"

#include <dwmapi.h>

namespace quillora {

namespace {
constexpr int kAppIconResource = 101;
constexpr DWORD kUseImmersiveDarkMode = 20;
constexpr const wchar_t* kThemeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Per-monitor DPI (Windows 8.1+), looked up at run time so older systems get 96.
UINT MonitorDpi(HMONITOR monitor) {
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    UINT dpiX = 96;
    UINT dpiY = 96;
    if (HMODULE shcore = LoadLibraryW(L"Shcore.dll")) {
        auto getDpi = reinterpret_cast<GetDpiForMonitorFn>(
            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
        // A missing export or a failed call ends at 96, the DPI at which the scale in Create is 1.
        if (!getDpi || FAILED(getDpi(monitor, 0 /* MDT_EFFECTIVE_DPI */, &dpiX, &dpiY))) dpiX = 96;
        FreeLibrary(shcore);
    }
    return dpiX;
}

// Lets Windows scale the title bar and borders with the monitor's DPI. The call has to be made
// while WM_NCCREATE is handled; a system without the export skips it.
void EnableNonClientScaling(HWND window) {
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32) return;
    using EnableFn = BOOL(WINAPI*)(HWND);
    auto enable = reinterpret_cast<EnableFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable) enable(window);
    FreeLibrary(user32);
}
}  // namespace

int Win32Window::liveWindows_ = 0;
bool Win32Window::classRegistered_ = false;

Win32Window::Win32Window() { ++liveWindows_; }

Win32Window::~Win32Window() {
    // The count drops before Destroy reads it, so the last object to go also unregisters the
    // class. The subclass part is already gone here, so the base OnDestroy and HandleMessage run.
    --liveWindows_;
    Destroy();
}

const wchar_t* Win32Window::RegisterWindowClass() {
    if (!classRegistered_) {
        WNDCLASSW windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kAppIconResource));
        windowClass.hbrBackground = nullptr;
        windowClass.lpszMenuName = nullptr;
        windowClass.lpszClassName = kWindowClassName;
        RegisterClassW(&windowClass);
        classRegistered_ = true;
    }
    return kWindowClassName;
}

void Win32Window::UnregisterWindowClass() {
    UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
    classRegistered_ = false;
}

bool Win32Window::Create(const wchar_t* title, const Point& origin, const Size& size) {
    // A second Create replaces the old window. OnDestroy therefore also runs before the first
    // window exists, and overrides must cope with that.
    Destroy();
    const wchar_t* className = RegisterWindowClass();

    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    // At 144 DPI the scale is 1.5: an origin of 10,10 and a size of 1280 by 720 become 15,15 and
    // 1920 by 1080 physical pixels.
    const double scale = MonitorDpi(MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST)) / 96.0;
    HWND window = CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW, static_cast<int>(origin.x * scale),
                                  static_cast<int>(origin.y * scale), static_cast<int>(size.width * scale),
                                  static_cast<int>(size.height * scale), nullptr, nullptr,
                                  GetModuleHandleW(nullptr), this);
    if (!window) return false;
    ApplyFrameTheme(window);
    return OnCreate();
}

bool Win32Window::Show() { return ShowWindow(window_, SW_SHOWNORMAL) != 0; }

void Win32Window::Destroy() {
    OnDestroy();
    if (window_) {
        // Sends WM_DESTROY before it returns, and that handler calls Destroy again, so OnDestroy
        // runs twice for one window and must be repeatable.
        DestroyWindow(window_);
        window_ = nullptr;
    }
    if (liveWindows_ == 0) UnregisterWindowClass();
}

void Win32Window::SetChildContent(HWND content) {
    child_ = content;
    SetParent(content, window_);
    const RECT frame = GetClientArea();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(child_);
}

RECT Win32Window::GetClientArea() const {
    RECT frame{};
    GetClientRect(window_, &frame);
    return frame;
}

void Win32Window::ApplyFrameTheme(HWND window) {
    DWORD lightTheme = 1;
    DWORD size = sizeof(lightTheme);
    // Without a readable value the frame keeps the look it has.
    if (RegGetValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme,
                     &size) != ERROR_SUCCESS)
        return;
    const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof(dark));
}

LRESULT CALLBACK Win32Window::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        EnableNonClientScaling(window);
        // Set here because messages sent while CreateWindowExW is still running already reach
        // HandleMessage, which uses window_.
        self->window_ = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // Messages that come before WM_NCCREATE find no pointer and get the default handling.
    if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->HandleMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_DESTROY:
        // Cleared first, so the nested Destroy does not call DestroyWindow on a window that is
        // already going away.
        window_ = nullptr;
        Destroy();
        if (quitOnClose_) PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        // The suggested rectangle is already scaled for the new DPI; the change of size brings a
        // WM_SIZE, which refits the child.
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (child_) {
            const RECT frame = GetClientArea();
            MoveWindow(child_, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        // The default handling would leave keyboard focus on the frame instead of the content.
        if (child_) SetFocus(child_);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplyFrameTheme(window_);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace quillora
