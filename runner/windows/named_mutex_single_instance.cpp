/*
 * Lets the first process own a named mutex for its lifetime, while a later one brings the existing
 * window forward.
 */
#include "windows/named_mutex_single_instance.h"

#include "windows/win32_window.h"

namespace quillora {

std::unique_ptr<SingleInstance> createSingleInstance() { return std::make_unique<NamedMutexSingleInstance>(); }

NamedMutexSingleInstance::~NamedMutexSingleInstance() {
    // mutex_ is non-null only after an acquired claim, so the mutex released here is owned.
    if (mutex_) {
        ReleaseMutex(mutex_);
        CloseHandle(mutex_);
    }
}

SingleInstance::Claim NamedMutexSingleInstance::claim() {
    mutex_ = CreateMutexW(nullptr, TRUE, kMutexName);
    const DWORD error = GetLastError();
    // For an existing name CreateMutexW still returns a handle, but without ownership; it is
    // closed, not released. A null handle also counts as another instance.
    if (mutex_ && error != ERROR_ALREADY_EXISTS) return Claim::acquired;
    if (mutex_) {
        CloseHandle(mutex_);
        mutex_ = nullptr;
    }
    return ActivateRunningWindow() ? Claim::otherInstanceActivated : Claim::otherInstanceWithoutWindow;
}

bool NamedMutexSingleInstance::ActivateRunningWindow() {
    HWND window = FindWindowW(nullptr, L"Quillora");
    if (!window) window = FindWindowW(nullptr, L"quillora");
    if (!window) window = FindWindowW(Win32Window::kWindowClassName, nullptr);
    if (!window) return false;
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOWNORMAL);
    SetForegroundWindow(window);
    return true;
}

}  // namespace quillora
