// The Windows entry point: one instance per session, COM, the host window and the
// message loop that is the UI thread of the whole process.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <io.h>
#include <iostream>
#include <string>
#include <vector>

#include "windows/host_window.h"
#include "windows/named_mutex_single_instance.h"
#include "windows/win32_strings.h"

namespace quillora {

namespace {
// The same code as the Linux runner's for a later start that found no window.
constexpr int kNoWindowExitCode = 3;
}

// Started under a debugger without a parent console, log lines get a console of their own.
void AttachDebugConsole() {
    if (!AllocConsole()) return;
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout)) _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr)) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    EngineViewController::ResyncOutputStreams();
}

std::vector<std::string> EntrypointArguments() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) return {};
    std::vector<std::string> result;
    for (int i = 1; i < count; ++i) result.push_back(WideToUtf8(arguments[i]));
    LocalFree(arguments);
    return result;
}

}  // namespace quillora

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    using namespace quillora;
    using quillora::kNoWindowExitCode;
    NamedMutexSingleInstance instance;
    switch (instance.claim()) {
    case SingleInstance::Claim::acquired:
        break;
    case SingleInstance::Claim::otherInstanceActivated:
        return 0;
    default:
        // Another instance holds the session's claim but shows no window: say so rather
        // than end silently as if all were well.
        MessageBoxW(nullptr, L"Quillora is already running, but its window could not be found.", L"quillora",
                    MB_OK | MB_ICONWARNING);
        return kNoWindowExitCode;
    }

    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) AttachDebugConsole();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineProject project;
    project.assetsPath = L"data\\engine_assets";
    project.icuDataPath = L"data\\icudtl.dat";
    project.appLibraryPath = L"data\\app.so";
    project.entrypointArguments = EntrypointArguments();

    auto* window = new HostWindow(project);
    if (!window->Create(L"quillora", Win32Window::Point{10, 10}, Win32Window::Size{1280, 720})) {
        delete window;
        return 1;
    }
    window->SetQuitOnClose(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CoUninitialize();
    delete window;
    return 0;
}
