/*
 * Builds the ordered list of start-up steps and runs it in two passes over the same vector, one
 * per phase. A pass skips the steps of the other phase and awaits the rest one at a time, catching
 * whatever a step throws. The step's kind then decides: a core failure leaves the pass as a
 * BootstrapError, another is printed and the loop goes on. Nothing here makes the second pass wait
 * for the first, so the caller keeps that order.
 */
#include "app/bootstrap/app_bootstrap.h"

#include <exception>
#include <optional>

#include "app/bootstrap/bootstrap_error.h"
#include "app/bootstrap/startup_steps.h"
#include "core/services/diagnostics/error_hooks.h"
#include "core/utils/logger.h"

namespace quillora {

AppBootstrap::AppBootstrap(std::vector<BootstrapStep> steps) : steps_(std::move(steps)) {}

std::vector<BootstrapStep> AppBootstrap::standardSteps(ProviderContainer& container) {
    using Kind = BootstrapStep::Kind;
    using S = StartupSteps;
    // Both read every note of the store, which at ten thousand notes costs more than the
    // rest of start-up; nothing the first screen shows depends on them.
    constexpr auto later = BootstrapStep::Phase::afterFirstFrame;
    // The lambdas copy this pointer, not the container, so the container must outlive the list and
    // both passes over it.
    ProviderContainer* c = &container;
    // A step whose failure is only printed is named so that its line reads
    // "[BOOTSTRAP] <name> error: <error>".
    return {
        {QStringLiteral("loadAppVersion"), Kind::loggedOnFailure, [] { return S::loadAppVersion(); }},
        {QStringLiteral("openDatabase"), Kind::core, [c] { return S::openDatabase(c); }},
        {QStringLiteral("initSystemProjects"), Kind::core, [c] { return S::initSystemProjects(c); }},
        {QStringLiteral("systemProjects"), Kind::core, [c] { return S::printSystemProjects(c); }},
        {QStringLiteral("initBuiltInWritingStyles"), Kind::core, [c] { return S::initBuiltInWritingStyles(c); }},
        {QStringLiteral("settingsService"), Kind::core, [c] { return S::initSettings(c); }},
        {QStringLiteral("Cloud auth"), Kind::loggedOnFailure, [c] { return S::initCloudAuth(c); }},
        {QStringLiteral("Device claim"), Kind::loggedOnFailure, [c] { return S::claimSyncDevice(c); }},
        {QStringLiteral("Audio audit"), Kind::loggedOnFailure, [c] { return S::performAudioAudit(c); }, later},
        {QStringLiteral("periodicCleanups"), Kind::core, [c] { return S::startPeriodicCleanups(c); }, later},
        {QStringLiteral("transcriptionQueue"), Kind::core, [c] { return S::initTranscriptionQueue(c); }},
        {QStringLiteral("Dictation recovery"), Kind::loggedOnFailure, [c] { return S::recoverInterruptedDictation(c); }},
        {QStringLiteral("floatingBubble"), Kind::core, [c] { return S::initFloatingBubble(c); }},
        {QStringLiteral("Notification init"), Kind::loggedOnFailure, [c] { return S::initializeNotifications(c); }},
        {QStringLiteral("Desktop service init"), Kind::loggedOnFailure, [c] { return S::initializeDesktopService(c); }},
        {QStringLiteral("Memory release"), Kind::loggedOnFailure, [c] { return S::releaseStartupMemory(c); }, later},
    };
}

QCoro::Task<void> AppBootstrap::run() {
    co_await _runPhase(BootstrapStep::Phase::beforeFirstFrame);
    // Reached only when no core step of the first phase threw; the steps after the first frame
    // have not been started by this pass.
    Logger::print(QStringLiteral("[BOOTSTRAP] Aplikácia inicializovaná"));
}

QCoro::Task<void> AppBootstrap::runAfterFirstFrame() { co_await _runPhase(BootstrapStep::Phase::afterFirstFrame); }

QCoro::Task<void> AppBootstrap::_runPhase(BootstrapStep::Phase phase) {
    for (const BootstrapStep& step : steps_) {
        // Order counts within a phase only: "transcriptionQueue" directly follows "Device claim"
        // in the first pass, although two later steps stand between them in the list.
        if (step.phase != phase) continue;
        std::optional<ErrorDetails> failure;
        try {
            // The call stands inside the try as well as the await, so a step that throws before it
            // returns a task is handled like one that fails while running.
            auto running = step.run();
            co_await running;
        } catch (...) {
            failure = ErrorHooks::describe(std::current_exception());
        }
        if (!failure) continue;
        // When "openDatabase" fails, for example, the throw ends the loop and "initSystemProjects"
        // is never called.
        if (step.kind == BootstrapStep::Kind::core)
            throw BootstrapError(step.name, failure->type, failure->error, failure->stackTrace);
        Logger::print(QStringLiteral("[BOOTSTRAP] ") + step.name + QStringLiteral(" error: ") + failure->error);
    }
}

}  // namespace quillora
