#pragma once

#include <windows.h>

#include "single_instance.h"

namespace quillora {

// The claim is a named mutex in the session's Local\ namespace, so each signed-in user
// has their own instance. A later start finds the running window (the application's
// title, the runner's initial title, then the window class) and brings it forward.
class NamedMutexSingleInstance : public SingleInstance {
public:
    static constexpr const wchar_t* kMutexName = L"Local\\QuilloraSingleInstanceMutex";

    ~NamedMutexSingleInstance() override;

    Claim claim() override;
    // The window procedure of the instance is found from outside, so nothing is needed here.
    void setActivationHandler(std::function<bool()>) override {}
    std::string errorText() const override { return {}; }

    // Shown and brought to the front; false when no window was found.
    static bool ActivateRunningWindow();

private:
    HANDLE mutex_ = nullptr;
};

}  // namespace quillora
