#pragma once

#include <QString>
#include <exception>
#include <functional>

#include "core/services/diagnostics/error_details.h"

class QQmlEngine;

namespace quillora {

// The two process-wide error hooks and their bridges from the platform. The toolkit hook
// receives errors reported by Qt (critical and fatal messages, QML engine warnings); the
// uncaught-error hook receives errors nobody caught (background tasks, std::terminate,
// fatal signals). Each hook holds one handler; a new handler chains to the one it replaces
// by reading it first.
class ErrorHooks {
public:
    using ToolkitErrorHandler = std::function<void(const ErrorDetails&)>;
    // Answers whether the error was handled.
    using UncaughtErrorHandler = std::function<bool(const ErrorDetails&)>;

    // The source word of toolkit errors in the crash log.
    static QString toolkitSource() { return QStringLiteral("qt"); }

    static ToolkitErrorHandler toolkitErrorHandler();
    static void setToolkitErrorHandler(ToolkitErrorHandler handler);
    static UncaughtErrorHandler uncaughtErrorHandler();
    static void setUncaughtErrorHandler(UncaughtErrorHandler handler);

    static void reportToolkitError(const ErrorDetails& details);
    // The handler's answer; false when there is no handler.
    static bool reportUncaughtError(const ErrorDetails& details);
    // For work nobody awaits: describes the exception and reports it as uncaught.
    static bool reportUncaughtException(std::exception_ptr error);
    static ErrorDetails describe(std::exception_ptr error);

    // Routes Qt's message handler, std::terminate and fatal signals into the hooks (once).
    static void installPlatformBridges();
    // Routes the engine's QML warnings into the toolkit hook.
    static void watchQmlEngine(QQmlEngine* engine);
};

}  // namespace quillora
