/*
 * Leads Qt messages, QML warnings, std::terminate and fatal signals to two process-wide handlers,
 * one for toolkit errors and one for uncaught errors. installPlatformBridges puts the bridges in
 * place, and they look up the handler at the moment of a report, so handlers can be set or
 * replaced before or after that. The former Qt message and terminate handlers are kept and still
 * called. A shared flag lets the terminate and signal bridges skip a fatal error that is already
 * on record.
 */
#include "core/services/diagnostics/error_hooks.h"

#include <QMutex>
#include <QQmlEngine>
#include <QQmlError>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "core/utils/stack_trace.h"
#include "core/utils/traced_error.h"

namespace quillora {

namespace {

// Guards the two handlers below, not the saved previous ones.
QMutex g_mutex;
ErrorHooks::ToolkitErrorHandler g_toolkit;
ErrorHooks::UncaughtErrorHandler g_uncaught;
QtMessageHandler g_previousMessageHandler = nullptr;
std::terminate_handler g_previousTerminate = nullptr;
// Set once a fatal error is on record, so the abort that follows does not report it again.
std::atomic<bool> g_fatalReported{false};
// Kept per thread, so a critical message from another thread is still reported while this one is
// busy with its own.
thread_local bool t_inMessageHandler = false;

void messageBridge(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Comes before the filter, so messages that are not reported, nested critical ones among them,
    // are still printed.
    if (g_previousMessageHandler) g_previousMessageHandler(type, context, message);
    else std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    if ((type != QtCriticalMsg && type != QtFatalMsg) || t_inMessageHandler) return;
    // A handler that itself reports a critical message must not loop back here.
    t_inMessageHandler = true;
    ErrorDetails details{type == QtFatalMsg ? QStringLiteral("QtFatalMsg") : QStringLiteral("QtCriticalMsg"),
                         message, StackTrace::current(1), type == QtFatalMsg, false};
    // Qt aborts the process after a fatal message; with the flag set, signalBridge does not report
    // the resulting SIGABRT as a second error.
    if (details.fatal) g_fatalReported = true;
    ErrorHooks::reportToolkitError(details);
    t_inMessageHandler = false;
}

void terminateBridge() {
    ErrorDetails details = ErrorHooks::describe(std::current_exception());
    if (details.error.isEmpty()) details.error = QStringLiteral("std::terminate called without an active exception");
    details.fatal = true;
    // exchange() sets the flag and reads its old value in one step, so only the first fatal error
    // gets through. The abort that follows reaches signalBridge, which finds the flag set.
    if (!g_fatalReported.exchange(true)) ErrorHooks::reportUncaughtError(details);
    if (g_previousTerminate) g_previousTerminate();
    // Reached when there is no previous handler or it returns; a terminate handler must not
    // return.
    std::abort();
}

const char* signalName(int sig) {
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    }
    return "signal";
}

void signalBridge(int sig) {
    // Best effort: the process is lost anyway, so the entry is written even though not all
    // of it is async-signal-safe. The handler was installed with SA_RESETHAND, so raising
    // the signal again ends the process the default way.
    if (!g_fatalReported.exchange(true)) {
        ErrorDetails details{QString::fromLatin1(signalName(sig)),
                             QStringLiteral("Fatal signal %1 (%2)").arg(sig).arg(QLatin1String(signalName(sig))),
                             StackTrace::current(1), true, true};
        ErrorHooks::reportUncaughtError(details);
    }
    // SA_NODEFER leaves the signal unblocked in its own handler, so this takes effect at once and
    // not after the return.
    std::raise(sig);
}

}  // namespace

ErrorHooks::ToolkitErrorHandler ErrorHooks::toolkitErrorHandler() {
    QMutexLocker lock(&g_mutex);
    return g_toolkit;
}

void ErrorHooks::setToolkitErrorHandler(ToolkitErrorHandler handler) {
    QMutexLocker lock(&g_mutex);
    g_toolkit = std::move(handler);
}

ErrorHooks::UncaughtErrorHandler ErrorHooks::uncaughtErrorHandler() {
    QMutexLocker lock(&g_mutex);
    return g_uncaught;
}

void ErrorHooks::setUncaughtErrorHandler(UncaughtErrorHandler handler) {
    QMutexLocker lock(&g_mutex);
    g_uncaught = std::move(handler);
}

void ErrorHooks::reportToolkitError(const ErrorDetails& details) {
    // The getter returns a copy made under the lock, and the call happens after its release. A
    // handler may therefore call the setters without a deadlock on the non-recursive mutex.
    if (const auto handler = toolkitErrorHandler()) handler(details);
}

bool ErrorHooks::reportUncaughtError(const ErrorDetails& details) {
    const auto handler = uncaughtErrorHandler();
    // False means either that no handler is set or that the handler itself answered false.
    return handler ? handler(details) : false;
}

ErrorDetails ErrorHooks::describe(std::exception_ptr error) {
    ErrorDetails details;
    // A null pointer gives empty details, which terminateBridge replaces with its own text.
    if (!error) return details;
    try {
        // Rethrowing is the standard way to reach the type behind an exception_ptr. A TracedError
        // brings its own trace; for the others the stack is taken here, so it shows the place of
        // this call and not of the throw.
        std::rethrow_exception(error);
    } catch (const TracedError& e) {
        details = {QStringLiteral("TracedError"), e.message(), e.stackTrace()};
    } catch (const std::exception& e) {
        details = {StackTrace::demangle(typeid(e).name()), QString::fromLocal8Bit(e.what()), StackTrace::current(1)};
    } catch (...) {
        details = {QStringLiteral("unknown"), QStringLiteral("unknown exception"), StackTrace::current(1)};
    }
    return details;
}

bool ErrorHooks::reportUncaughtException(std::exception_ptr error) { return reportUncaughtError(describe(error)); }

void ErrorHooks::installPlatformBridges() {
    // The initialiser of a static local runs once, even with several threads calling. A second run
    // would save messageBridge as its own predecessor, and the next message would recurse without
    // end.
    static const bool installed = [] {
        g_previousMessageHandler = qInstallMessageHandler(messageBridge);
        g_previousTerminate = std::set_terminate(terminateBridge);
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = signalBridge;
        // SA_RESETHAND restores the default action on entry, so a repeat of the same signal inside
        // the handler ends the process and does not enter it again.
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) sigaction(sig, &action, nullptr);
        return true;
    }();
    Q_UNUSED(installed);
}

void ErrorHooks::watchQmlEngine(QQmlEngine* engine) {
    // The engine is also the context object, so the connection ends with it. Each warning is
    // reported on its own, as not fatal and with a null trace.
    QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError>& warnings) {
        for (const QQmlError& warning : warnings)
            reportToolkitError({QStringLiteral("QQmlError"), warning.toString(), QString(), false, false});
    });
}

}  // namespace quillora
