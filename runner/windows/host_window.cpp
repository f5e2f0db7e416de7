#include "windows/host_window.h"

#include "platform_plugins.h"
#include "windows/hotkey_handler.h"

namespace quillora {

namespace {
// Owned by this module: created in OnCreate, stopped and deleted in OnDestroy.
HotkeyHandler* g_hotkeyHandler = nullptr;

void DeleteHotkeyHandler() {
    if (!g_hotkeyHandler) return;
    g_hotkeyHandler->Stop();
    delete g_hotkeyHandler;
    g_hotkeyHandler = nullptr;
}
}  // namespace

HostWindow::HostWindow(EngineProject project) : project_(std::move(project)) {}

HostWindow::~HostWindow() { OnDestroy(); }

bool HostWindow::OnCreate() {
    if (!Win32Window::OnCreate()) return false;
    const RECT frame = GetClientArea();
    controller_ = EngineViewController::Create(frame.right - frame.left, frame.bottom - frame.top, project_);
    if (!controller_ || !controller_->HasEngine() || !controller_->HasView()) return false;

    registerPlatformPlugins(controller_->Plugins());
    SetChildContent(controller_->ViewWindow());

    DeleteHotkeyHandler();
    g_hotkeyHandler = new HotkeyHandler();
    g_hotkeyHandler->Initialize(controller_->Messenger(), GetHandle());
    // The audio converter's channel attaches here, after the hotkeys' one.

    controller_->SetNextFrameCallback([this] { Show(); });
    // A frame must still be pending even when the engine drew one before the callback was set.
    controller_->ForceRedraw();
    return true;
}

void HostWindow::OnDestroy() {
    DeleteHotkeyHandler();
    controller_.reset();
}

LRESULT HostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (controller_) {
        if (auto result = controller_->HandleTopLevelWindowProc(window, message, wparam, lparam)) return *result;
    }
    switch (message) {
    case WM_FONTCHANGE:
        if (controller_) controller_->ReloadSystemFonts();
        break;
    case HotkeyHandler::kHotkeyEventMessage:
        if (g_hotkeyHandler) g_hotkeyHandler->DispatchHotkeyEvent(wparam);
        return 0;
    default:
        break;
    }
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

}  // namespace quillora
