/*
 * Shows the state of the engine and runs its installation for a sheet. Two sources feed it: the
 * coroutine runInstall, which sets installing_ and error_, and the service's progress events,
 * which onProgress keeps in last_. The texts, the bar and the button are derived from these on
 * reading, and a single changed signal covers them all. installing_ marks an install begun here,
 * serviceBusy_ one begun elsewhere, and either disables the button.
 */
#include "features/settings/widgets/parakeet_model_manager_controller.h"

#include "core/services/transcription/parakeet/parakeet_platform.h"
#include "core/services/transcription/parakeet/parakeet_service.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "l10n/l10n_scope.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

ParakeetModelManagerController::ParakeetModelManagerController(Dependencies deps, L10nScope& l10n, QObject* parent)
    : QObject(parent), deps_(std::move(deps)), l10n_(l10n) {
    connect(&l10n_, &L10nScope::languageChanged, this, &ParakeetModelManagerController::changed);
    refresh();
}

// Ends the tokens before any member is destroyed, so an install that finishes later touches
// nothing here.
ParakeetModelManagerController::~ParakeetModelManagerController() { guard_.end(); }

ParakeetModelManagerController* ParakeetModelManagerController::forService(ParakeetService& service, L10nScope& l10n,
                                                                           QObject* parent) {
    // The functions below keep this plain pointer, so the service has to outlive the controller's
    // use of them.
    ParakeetService* engine = &service;
    Dependencies deps;
    deps.isInstalled = [engine] { return engine->isInstalled(); };
    deps.install = [engine] { return engine->install(); };
    deps.installableHere = &ParakeetModelManagerController::engineRunsHere;
    auto* controller = new ParakeetModelManagerController(std::move(deps), l10n, parent);
    connect(engine, &ParakeetService::progress, controller, &ParakeetModelManagerController::onProgress);
    return controller;
}

// No progress gives an empty text. The switch has no default, so a compiler can point out a phase
// added later.
QString ParakeetModelManagerController::phaseLabel(const std::optional<ParakeetProgress>& progress, const L10n& t) {
    if (!progress) return QString();
    switch (progress->phase) {
    case ParakeetPhase::downloadingRuntime: return t.parakeetDownloadingRuntime();
    case ParakeetPhase::downloadingModel: return t.parakeetDownloadingModel();
    case ParakeetPhase::installing: return t.parakeetInstalling();
    case ParakeetPhase::ready: return t.parakeetReady();
    case ParakeetPhase::error:
        // The detail is the failure's English wording; an event that carries the failure
        // is told in the interface's language instead.
        return t.parakeetInstallFailed(progress->failure ? shownErrorText(t, progress->failure)
                                                         : progress->detail.value_or(QString()));
    }
    return QString();
}

// A fraction of 0.4 stays 0.4, while 0, 1 or no progress at all gives -1.
double ParakeetModelManagerController::barValue(const std::optional<ParakeetProgress>& progress) {
    if (!progress || progress->fraction <= 0.0 || progress->fraction >= 1.0) return -1.0;
    return progress->fraction;
}

QString ParakeetModelManagerController::phaseText() const { return phaseLabel(last_, l10n_.current()); }

QString ParakeetModelManagerController::errorText() const {
    return error_ ? l10n_.current().parakeetInstallFailed(shownErrorText(l10n_.current(), error_)) : QString();
}

QString ParakeetModelManagerController::buttonText() const {
    return installed_ ? l10n_.current().parakeetReady() : l10n_.current().parakeetInstall();
}

bool ParakeetModelManagerController::engineRunsHere() { return ParakeetPlatform::current().supported; }

// Stays empty for an installed engine even where it could not be installed, since there is nothing
// left to explain.
QString ParakeetModelManagerController::unavailableText() const {
    return installed_ || installableHere() ? QString() : l10n_.current().parakeetUnavailableHere();
}

bool ParakeetModelManagerController::buttonEnabled() const {
    return !installed_ && !installing_ && !serviceBusy_ && installableHere();
}

void ParakeetModelManagerController::onProgress(const ParakeetProgress& progress) {
    last_ = progress;
    // An install this sheet did not start still owns the files until it settles.
    serviceBusy_ = !installing_ && progress.phase != ParakeetPhase::ready && progress.phase != ParakeetPhase::error;
    // last_ is updated while hidden as well; only the signal is held back.
    if (shown_) emit changed();
}

void ParakeetModelManagerController::refresh() {
    // Without an isInstalled function the engine counts as not installed.
    installed_ = deps_.isInstalled && deps_.isInstalled();
    emit changed();
}

void ParakeetModelManagerController::install() {
    // Also refuses a call past the hidden button on a build that cannot install.
    if (!buttonEnabled()) return;
    auto task = runInstall();
    Q_UNUSED(task);
}

QCoro::Task<void> ParakeetModelManagerController::runInstall() {
    // Every wait below is followed by a check of this token before a member is used.
    const LifeToken alive = guard_.token();
    installing_ = true;
    error_ = nullptr;
    // Clears the phase and the error of an earlier attempt, so the sheet does not show them beside
    // the new one.
    last_.reset();
    emit changed();
    try {
        // Thrown inside the try, so a missing installer reaches the user the same way as a failed
        // install.
        if (!deps_.install) throw std::runtime_error("No installer");
        co_await deps_.install();
        if (!alive) co_return;
        refresh();
    } catch (...) {
        // Uses the exception alone and no member, so the failure is logged even when the
        // controller is gone.
        Logger::print(QStringLiteral("[Parakeet] Installation failed: ") + exceptionText(std::current_exception()));
        if (!alive) co_return;
        error_ = std::current_exception();
    }
    if (!alive) co_return;
    installing_ = false;
    serviceBusy_ = false;
    // refresh has signalled already, but with installing_ still true; this second signal lets the
    // view see the final state.
    emit changed();
}

}  // namespace quillora
