/*
 * Builds the closure that first asks the runner for a new start and then ends the event loop with
 * code 0.
 */
#include "app/providers/app_restart.h"

#include <QCoreApplication>

#include "app/providers/app_host.h"
#include "core/utils/logger.h"

namespace quillora {

std::function<void()> AppRestart::through(const AppHost& host, std::function<void(int code)> exit) {
    if (!exit) exit = [](int code) { QCoreApplication::exit(code); };
    // Both callables are captured by value, so the closure can outlive the host.
    return [restart = host.requestRestart, exit] {
        if (restart) restart();
        else Logger::print(QStringLiteral("[APP] The runner cannot restart the program; it only ends"));
        exit(0);
    };
}

}  // namespace quillora
