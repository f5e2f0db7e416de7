#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <memory>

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
    // The desktop entry's name: on Wayland the window's app id, on X11 its startup
    // notification; the icon is the task bar's picture of the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("quillora"));
    QIcon icon;
    for (const int size : {16, 32, 48, 64}) icon.addFile(QStringLiteral(":/icons/quillora_%1.png").arg(size));
    QGuiApplication::setWindowIcon(icon);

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

    auto host = std::make_unique<HostApplication>(HostApplication::defaultAppLibraryPath());
    instance->setActivationHandler([&host] { return host->showWindow(); });
    if (const int code = host->start(arguments); code != 0) return code;
    const int code = app.exec();

    // A restart asked for after a restore: the new process starts only once this one has
    // left the event loop, closed its window and let go of the single-instance claim.
    const bool restart = host->restartRequested();
    const QString program = QCoreApplication::applicationFilePath();
    host.reset();
    instance.reset();
    if (restart && !HostApplication::startAgain(program, arguments))
        std::fprintf(stderr, "quillora: the program could not be started again\n");
    return code;
}
