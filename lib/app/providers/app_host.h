#pragma once

#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <functional>
#include <optional>

#include "core/platform/quillora_host.h"

namespace quillora {

// What the runner hands the application: its main window and the messenger of the
// native channels. Both are absent in tests that run services without a runner.
struct AppHost {
    QPointer<QQuickWindow> window;
    std::optional<QuilloraMessenger> messenger;
    // The folder of the running program (assets lie in data/assets/desktop below it).
    QString executableDir;
    // Asks the runner to start the program again once this run has ended; empty when the
    // runner cannot.
    std::function<void()> requestRestart;
};

}  // namespace quillora
