#include "app/bootstrap/app_bootstrap.h"

#include <exception>
#include <optional>

#include "app/bootstrap/app_version.h"
#include "app/bootstrap/bootstrap_error.h"
#include "core/services/diagnostics/error_hooks.h"
#include "core/utils/logger.h"

namespace quillora {

AppBootstrap::AppBootstrap(std::vector<BootstrapStep> steps) : steps_(std::move(steps)) {}

std::vector<BootstrapStep> AppBootstrap::standardSteps() {
    return {
        {QStringLiteral("loadAppVersion"), BootstrapStep::Kind::loggedOnFailure,
         []() -> QCoro::Task<void> {
             AppVersion::loadAppVersion();
             co_return;
         }},
    };
}

QCoro::Task<void> AppBootstrap::run() {
    for (const BootstrapStep& step : steps_) {
        std::optional<ErrorDetails> failure;
        try {
            auto running = step.run();
            co_await running;
        } catch (...) {
            failure = ErrorHooks::describe(std::current_exception());
        }
        if (!failure) continue;
        if (step.kind == BootstrapStep::Kind::core)
            throw BootstrapError(step.name, failure->type, failure->error, failure->stackTrace);
        Logger::print(QStringLiteral("[BOOTSTRAP] ") + step.name + QStringLiteral(" error: ") + failure->error);
    }
    Logger::print(QStringLiteral("[BOOTSTRAP] Aplikácia inicializovaná"));
}

}  // namespace quillora
