/*
 * Feeds a CrashReportClient from both error hooks. Each new handler passes the error to the client
 * first, then to the handler it replaced.
 */
#include "core/services/diagnostics/error_hooks_integration.h"

#include "core/services/diagnostics/crash_report_client.h"
#include "core/services/diagnostics/error_hooks.h"

namespace quillora {

namespace {

// A fatal error takes the client's captureFatalNow, any other its captureException.
void capture(CrashReportClient& client, const ErrorDetails& details) {
    if (details.inSignalHandler) return;  // no network from a signal handler
    if (details.fatal) client.captureFatalNow(details.type, details.error, details.stackTrace);
    else client.captureException(details.type, details.error, details.stackTrace);
}

}  // namespace

void ErrorHooksIntegration::install(CrashReportClient& client) {
    ErrorHooks::installPlatformBridges();
    auto previousToolkit = ErrorHooks::toolkitErrorHandler();
    // The client is held by reference, so it must outlive the handler.
    ErrorHooks::setToolkitErrorHandler([&client, previousToolkit](const ErrorDetails& details) {
        capture(client, details);
        if (previousToolkit) previousToolkit(details);
    });
    auto previousUncaught = ErrorHooks::uncaughtErrorHandler();
    ErrorHooks::setUncaughtErrorHandler([&client, previousUncaught](const ErrorDetails& details) {
        capture(client, details);
        if (previousUncaught) previousUncaught(details);
        // Answers handled whatever the previous handler said.
        return true;
    });
}

}  // namespace quillora
