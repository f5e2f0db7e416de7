/*
 * Keeps one process-wide flag that is atomic, so it can be set and read from different threads,
 * and tests the argument list for the tray option.
 */
#include "app/bootstrap/app_arguments.h"

#include <atomic>

namespace quillora {

namespace {
std::atomic<bool> g_startInTray{false};
}

bool AppArguments::startInTray() { return g_startInTray; }
void AppArguments::setStartInTray(bool value) { g_startInTray = value; }

bool AppArguments::hasTrayFlag(const QStringList& arguments) {
    return arguments.contains(QStringLiteral("--tray"), Qt::CaseSensitive);
}

}  // namespace quillora
