#pragma once

#include <functional>

namespace quillora {

struct AppHost;

// "Restart now" once the store was replaced: the runner is asked to start the program again
// (the same program with the same arguments) after this run has ended and let go of the
// store, and then this run ends. A host whose runner cannot restart (tests without a runner)
// only ends the run.
class AppRestart {
public:
    static std::function<void()> through(const AppHost& host, std::function<void(int code)> exit = {});
};

}  // namespace quillora
