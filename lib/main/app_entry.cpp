#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include "app/bootstrap/app_bootstrap.h"
#include "core/services/diagnostics/crash_log_service.h"
#include "core/services/diagnostics/crash_report_client.h"
#include "core/utils/traced_error.h"
#include "main/app_runner.h"
#include "main/quillora_host.h"

#ifndef QUILLORA_CRASH_REPORT_DSN
#define QUILLORA_CRASH_REPORT_DSN ""
#endif

using namespace quillora;

namespace {

// Kept out of the extern "C" function: g++ 12 gives two lambdas there the same symbol.
QCoro::Task<void> forcedFailure() {
    throw TracedError(QStringLiteral("Forced start-up failure"));
    co_return;
}

void startRunner(AppRunner* runner) {
    QTimer::singleShot(0, runner, [runner] { runner->main(); });
}

}  // namespace

extern "C" QUILLORA_APP_EXPORT int quillora_app_main(QuilloraHost* host, int argc, char** argv) {
    if (!host || !host->mainWindow) return 1;
    auto* window = static_cast<QQuickWindow*>(host->mainWindow);
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

    QQuickStyle::setStyle(QStringLiteral("Material"));
    AppRunner::Config config{QString::fromUtf8(QUILLORA_CRASH_REPORT_DSN), AppBootstrap::standardSteps()};
    // Lets the end-to-end tests reach the start-up error screen of the real program.
    if (qEnvironmentVariable("QUILLORA_TEST_FAIL_BOOTSTRAP") == QLatin1String("1")) {
        config.steps.push_back({QStringLiteral("forcedFailure"), BootstrapStep::Kind::core, forcedFailure});
    }
    auto* runner = new AppRunner(window, arguments, std::move(config), CrashLogService::instance(),
                                 CrashReportClient::instance(), window);
    // The runner's event loop is not running yet: the start happens on it, so this returns at once.
    startRunner(runner);
    return 0;
}
