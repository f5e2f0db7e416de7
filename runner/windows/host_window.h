#pragma once

#include <memory>

#include "windows/engine_view_controller.h"
#include "windows/win32_window.h"

namespace quillora {

// The main window: hosts the engine's view, attaches the plugins and the runner's own
// channels, and shows itself once the application has drawn its first frame.
class HostWindow : public Win32Window {
public:
    explicit HostWindow(EngineProject project);
    ~HostWindow() override;

protected:
    bool OnCreate() override;
    void OnDestroy() override;
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

private:
    EngineProject project_;
    std::unique_ptr<EngineViewController> controller_;
};

}  // namespace quillora
