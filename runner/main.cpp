#include <QApplication>
#include <cstdio>

#include "host_application.h"
#include "single_instance.h"

namespace {
// Exit code of a later start that found an instance without a window to show.
constexpr int kNoWindowExitCode = 3;
}  // namespace

int main(int argc, char** argv) {
    using namespace quillora;
    // Taken before QApplication, which removes the options it understands.
    const auto arguments = HostApplication::entrypointArguments(argc, argv);
    QApplication app(argc, argv);

    auto instance = createSingleInstance();
    switch (instance->claim()) {
    case SingleInstance::Claim::acquired:
        break;
    case SingleInstance::Claim::otherInstanceActivated:
        return 0;
    case SingleInstance::Claim::otherInstanceWithoutWindow:
        std::fprintf(stderr, "quillora: another instance is running, but its window could not be found\n");
        return kNoWindowExitCode;
    case SingleInstance::Claim::failed:
        std::fprintf(stderr, "quillora: cannot check for a running instance: %s\n", instance->errorText().c_str());
        return 1;
    }

    HostApplication host(HostApplication::defaultAppLibraryPath());
    instance->setActivationHandler([&host] { return host.showWindow(); });
    if (const int code = host.start(arguments); code != 0) return code;
    return app.exec();
}
