#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <memory>

#include "app/bootstrap/app_bootstrap.h"
#include "app/providers/app_host.h"
#include "app/providers/app_providers.h"
#include "core/providers/global_container.h"
#include "core/providers/provider_container.h"
#include "core/services/diagnostics/crash_log_service.h"
#include "core/utils/logger.h"
#include "core/services/diagnostics/crash_report_client.h"
#include "core/theme/render_thread_fonts.h"
#include "core/utils/traced_error.h"
#include "main/app_runner.h"
#include "core/platform/quillora_host.h"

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

void reportFirstFrame(QQuickWindow* window) {
    // frameSwapped comes from the render thread, so several frames can be queued before the
    // first is handled: the state is shared by the queued calls, never freed under them.
    struct State {
        QMetaObject::Connection connection;
        bool reported = false;
    };
    auto state = std::make_shared<State>();
    state->connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, state] {
        auto* root = window->contentItem();
        if (state->reported || !root || root->childItems().isEmpty()) return;
        state->reported = true;
        QObject::disconnect(state->connection);
        Logger::print(QStringLiteral("[APP] First frame"));
    });
}

// Lets the end-to-end tests kill the real program at an exact step of its work: SIGKILL
// once a line holding `text` is out, as a crash there would. A kill from outside lands
// only as soon as the test has read the line, by when the program has moved on.
void killAfterLine(const QString& text) {
    Logger::setPrinter([previous = Logger::printer(), text](const QString& line) {
        previous(line);
        if (!line.contains(text)) return;
        std::fflush(nullptr);
        ::raise(SIGKILL);
    });
}

void startRunner(AppRunner* runner) {
    QTimer::singleShot(0, runner, [runner] { runner->main(); });
}

}  // namespace

extern "C" QUILLORA_APP_EXPORT int quillora_app_main(QuilloraHost* host, int argc, char** argv) {
    if (!host || !host->mainWindow) return 1;
    auto* window = static_cast<QQuickWindow*>(host->mainWindow);
    // The window's render thread loads the fonts the first screen will draw with before it
    // builds that screen's text.
    RenderThreadFonts::warmUp(window);
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

    QQuickStyle::setStyle(QStringLiteral("Material"));
    ProviderContainer& container = globalContainer();
    auto appHost = std::make_shared<AppHost>();
    appHost->window = window;
    if (host->messenger.send && host->messenger.setMessageHandler) appHost->messenger = host->messenger;
    appHost->executableDir = QCoreApplication::applicationDirPath();
    // An older runner's smaller host has no restart: then "Restart now" only ends the run.
    if (host->structSize >= offsetof(QuilloraHost, restartContext) + sizeof(host->restartContext) &&
        host->requestRestart)
        appHost->requestRestart = [host] { host->requestRestart(host->restartContext); };
    container.overrideWithValue(appHostProvider, appHost);
    // The runner's converter serves the whole process; the service needs its channel before any engine runs.
    if (appHost->messenger) container.read(audioConverterMethodChannelProvider);

    AppRunner::Config config{QString::fromUtf8(QUILLORA_CRASH_REPORT_DSN), AppBootstrap::standardSteps(container)};
    config.container = &container;
    // Lets the end-to-end tests reach the start-up error screen of the real program.
    if (qEnvironmentVariable("QUILLORA_TEST_FAIL_BOOTSTRAP") == QLatin1String("1")) {
        config.steps.push_back({QStringLiteral("forcedFailure"), BootstrapStep::Kind::core, forcedFailure});
    }
    if (const QString line = qEnvironmentVariable("QUILLORA_TEST_KILL_AFTER_LINE"); !line.isEmpty()) killAfterLine(line);
    // The cold-start benchmark waits for this line: the first frame with the root view in it.
    if (qEnvironmentVariableIsSet("QUILLORA_REPORT_FIRST_FRAME")) reportFirstFrame(window);
    auto* runner = new AppRunner(window, arguments, std::move(config), CrashLogService::instance(),
                                 CrashReportClient::instance(), window);
    // The runner's event loop is not running yet: the start happens on it, so this returns at once.
    startRunner(runner);
    return 0;
}
