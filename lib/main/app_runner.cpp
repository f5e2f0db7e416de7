/*
 * Starts the application inside the crash reporter and ends with either the root view or an error
 * screen in the window. The entry point calls main(), which sets up reporting and hands over to
 * _runApp(); that opens the crash log, chains the error hooks, creates the QML engine and language
 * scope, then runs the bootstrap steps. Both screens go through _show(), which keeps one current
 * view. The order matters, since each stage relies on the one before it.
 */
#include "main/app_runner.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <chrono>
#include <optional>

#include "app/bootstrap/app_bootstrap.h"
#include "app/bootstrap/app_version.h"
#include "app/bootstrap/bootstrap_error.h"
#include "app/bootstrap/bootstrap_error_controller.h"
#include "app/quillora_app.h"
#include "app/providers/app_providers.h"
#include "core/providers/global_container.h"
#include "core/providers/provider_container.h"
#include "l10n/l10n_scope.h"
#include "core/services/diagnostics/crash_log_service.h"
#include "core/services/diagnostics/crash_report_client.h"
#include "core/services/diagnostics/debug_printer_breadcrumbs_integration.h"
#include "core/services/diagnostics/error_hooks.h"
#include "core/widgets/shared_widgets.h"
#include "core/utils/logger.h"
#include "app/bootstrap/app_arguments.h"
#include "main/crash_report_scrubber.h"
#include "core/utils/signal_wait.h"

namespace quillora {

AppRunner::AppRunner(QQuickWindow* window, QStringList arguments, Config config, CrashLogService& crashLog,
                     CrashReportClient& crashReports, QObject* parent)
    : QObject(parent),
      window_(window),
      arguments_(std::move(arguments)),
      config_(std::move(config)),
      crashLog_(crashLog),
      crashReports_(crashReports) {}

QCoro::Task<void> AppRunner::main() {
    // Stored first because _showRootView() later reads it to decide whether to open the window.
    AppArguments::setStartInTray(AppArguments::hasTrayFlag(arguments_));
    if (AppArguments::startInTray()) Logger::print(QStringLiteral("[APP] startInTray=true"));

    CrashReportOptions options;
    options.dsn = config_.crashReportDsn;
    options.environment = QStringLiteral("release");
    options.tracesSampleRate = 0.0;
    options.diagnosticLevel = CrashReportLevel::warning;
    options.attachStacktrace = true;
    options.sendDefaultPii = false;
    options.beforeSend = &CrashReportScrubber::scrubCrashReportEvent;
    // Diagnostic lines stay out of reports: drop the integration that turns them into breadcrumbs.
    const QString printerIntegration = DebugPrinterBreadcrumbsIntegration().typeName();
    for (auto& integration : CrashReportOptions::defaultIntegrations())
        if (integration->typeName() != printerIntegration) options.integrations.push_back(integration);
    // The application runs as the reporter's callback, which captures this runner, so the runner
    // must live until the task ends.
    auto started = crashReports_.start(std::move(options), [this] { return _runApp(); });
    co_await started;
}

// Puts the crash log in front of the handlers already installed and still calls those afterwards.
// The lambdas capture the log and not the runner, so it is the log that must live as long as the
// hooks.
void AppRunner::_chainErrorHooks() {
    CrashLogService* log = &crashLog_;
    auto previousToolkit = ErrorHooks::toolkitErrorHandler();
    ErrorHooks::setToolkitErrorHandler([log, previousToolkit](const ErrorDetails& details) {
        // A fatal error takes the immediate call; the other one returns a task, which is not
        // awaited here.
        if (details.fatal) log->logErrorNow(details.error, details.stackTrace, ErrorHooks::toolkitSource());
        else log->logError(details.error, details.stackTrace, ErrorHooks::toolkitSource());
        if (previousToolkit) previousToolkit(details);
    });
    auto previousUncaught = ErrorHooks::uncaughtErrorHandler();
    ErrorHooks::setUncaughtErrorHandler([log, previousUncaught](const ErrorDetails& details) {
        const QString source = QStringLiteral("platform");
        if (details.fatal) log->logErrorNow(details.error, details.stackTrace, source);
        else log->logError(details.error, details.stackTrace, source);
        // The earlier handler's answer is passed on unchanged; without one the answer is false.
        return previousUncaught ? previousUncaught(details) : false;
    });
}

QCoro::Task<void> AppRunner::_runApp() {
    auto opening = crashLog_.init();
    co_await opening;
    // Comes after the log is open and before any QML exists, so errors from the engine and the
    // views already reach the log.
    _chainErrorHooks();
    SharedWidgets::registerQmlTypes();
    engine_ = new QQmlEngine(this);
    engine_->addImportPath(QStringLiteral("qrc:/"));
    ErrorHooks::watchQmlEngine(engine_);
    l10n_ = new L10nScope(QString(), this);
    // Attached before the first view is created, since its bindings read `l10n` as soon as they
    // are evaluated.
    l10n_->attachTo(engine_);

    AppBootstrap bootstrap(config_.steps);
    // Carries the error out of the handlers, because C++ does not allow co_await inside a catch
    // block and the failure path below has to await.
    std::optional<BootstrapError> failure;
    try {
        auto sequence = bootstrap.run();
        co_await sequence;
        QCoreApplication::setApplicationVersion(AppVersion::current());
        // A view that fails to load gives false, not an exception; throwing here sends it down the
        // same path as a failed step.
        if (!_showRootView())
            throw BootstrapError(QStringLiteral("rootView"), QStringLiteral("QQmlError"),
                                 QStringLiteral("The root view could not be created"), QString());
    } catch (const BootstrapError& e) {
        failure = e;
    } catch (...) {
        const ErrorDetails d = ErrorHooks::describe(std::current_exception());
        failure = BootstrapError(QStringLiteral("rootView"), d.type, d.error, d.stackTrace);
    }
    if (!failure) {
        // Announced before the first frame and the housekeeping. A BootstrapError from the
        // housekeeping continues below, so finished(false) can still follow this signal.
        emit finished(true);
        try {
            co_await _firstFrame();
            auto housekeeping = bootstrap.runAfterFirstFrame();
            co_await housekeeping;
            co_return;
        } catch (const BootstrapError& e) {
            failure = e;
        }
    }

    const QString source = QStringLiteral("bootstrap");
    // The error is logged and reported before the screen is built, so a fault in the screen itself
    // cannot lose it.
    auto logged = crashLog_.logError(failure->message(), failure->stackTrace(), source);
    co_await logged;
    auto reported = crashReports_.captureException(failure->errorType(), failure->message(), failure->stackTrace());
    co_await reported;
    errorController_ = new BootstrapErrorController(l10n_->current(), failure->message(), failure->stackTrace(), this);
    // Shown under --tray too: a start that failed has no tray to open the window from.
    if (_show(QStringLiteral("qrc:/app/bootstrap/bootstrap_error_app.qml"),
              {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(errorController_)}}))
        _reveal();
    emit finished(false);
}

QCoro::Task<void> AppRunner::_firstFrame() {
    // A window hidden to the tray draws nothing, and one that is shown but not mapped may
    // draw nothing for a long while: the housekeeping then runs at once or after a short wait.
    constexpr std::chrono::milliseconds longestWait{2000};
    if (!window_ || !window_->isVisible()) co_return;
    // frameSwapped comes from the render thread: awaiting it directly would resume the
    // housekeeping there. The timer's own thread (this one) takes the frame instead.
    QTimer wake;
    wake.setSingleShot(true);
    // The queued connection runs the lambda in the timer's thread, and using the timer as context
    // drops the connection when this coroutine ends.
    connect(window_.data(), &QQuickWindow::frameSwapped, &wake, [&wake] { wake.start(0); }, Qt::QueuedConnection);
    // A frame restarts the same timer with 0 ms in place of the 2000, so the await below needs
    // only one signal for both outcomes.
    wake.start(longestWait);
    co_await SignalWait(&wake, &QTimer::timeout);
}

bool AppRunner::_showRootView() {
    ProviderContainer& container = config_.container ? *config_.container : globalContainer();
    app_ = new QuilloraApp(container, *l10n_, config_.onboarding, this);
    // The application object is given as an initial property, so it is set before the view's
    // bindings first run.
    if (!_show(QStringLiteral("qrc:/app/quillora_app.qml"), {{QStringLiteral("app"), QVariant::fromValue<QObject*>(app_)}}))
        return false;
    // Before the root view follows the window's life: a window that opens with the
    // application is no return to the foreground.
    if (!AppArguments::startInTray()) _reveal();
    app_->start(window_);
    return true;
}

void AppRunner::_reveal() {
    // The window belongs to the host and may be gone by now.
    if (!window_) return;
    window_->show();
    window_->requestActivate();
}

// Replaces the current view by the one at `url` and returns it, or null if there is no window or
// the view cannot be created. After a failure no view is left, as the old one is given up first.
QQuickItem* AppRunner::_show(const QString& url, const QVariantMap& properties) {
    if (!window_) return nullptr;
    // Deleted later, from the event loop, because the old view's own code may still be running.
    if (view_) view_->deleteLater();
    view_ = nullptr;
    QQmlComponent component(engine_, QUrl(url));
    QObject* object = component.createWithInitialProperties(properties);
    view_ = qobject_cast<QQuickItem*>(object);
    if (!view_) {
        // Reached when creation failed, where the pointer is null and deleting it does nothing, or
        // when the root object is not a visual item and must be freed here.
        delete object;
        for (const auto& error : component.errors())
            ErrorHooks::reportToolkitError({QStringLiteral("QQmlError"), error.toString(), QString(), false, false});
        return nullptr;
    }
    // Two separate parents are needed: the first owns the view and deletes it with the window, the
    // second places it in the scene. Without the second nothing would be drawn.
    view_->setParent(window_);
    view_->setParentItem(window_->contentItem());
    return view_;
}

}  // namespace quillora
