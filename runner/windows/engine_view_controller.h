#pragma once

// The runner's view of the UI engine's Windows embedding: our own narrow layer, so the
// host window is written against what it needs and nothing else.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "native_messenger.h"
#include "plugin_registrar.h"

namespace quillora {

// Where the engine finds its assets, its ICU data and the application library.
struct EngineProject {
    std::wstring assetsPath;
    std::wstring icuDataPath;
    std::wstring appLibraryPath;
    std::vector<std::string> entrypointArguments;  // UTF-8, without the program name
};

class EngineViewController {
public:
    virtual ~EngineViewController() = default;

    virtual bool HasEngine() const = 0;
    virtual bool HasView() const = 0;
    virtual HWND ViewWindow() const = 0;
    // The engine's top-level window procedure; a value when it handled the message.
    virtual std::optional<LRESULT> HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                                            LPARAM lparam) = 0;
    virtual void ReloadSystemFonts() = 0;
    // Called once after the next frame has been drawn.
    virtual void SetNextFrameCallback(std::function<void()> callback) = 0;
    virtual void ForceRedraw() = 0;
    virtual NativeMessenger& Messenger() = 0;
    virtual PluginRegistry& Plugins() = 0;

    // Starts an engine with the project and a view of the given physical size.
    static std::unique_ptr<EngineViewController> Create(int width, int height, const EngineProject& project);
    // Has the engine re-synchronise its output streams after the console changed.
    static void ResyncOutputStreams();
};

}  // namespace quillora
