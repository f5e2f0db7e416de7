#include "features/onboarding/screens/onboarding_screen_controller.h"

#include <QDebug>

#include "core/utils/exception_text.h"
#include "features/onboarding/diagnostics/onboarding_diagnostics.h"
#include "features/onboarding/services/onboarding_service.h"

namespace quillora {

OnboardingScreenController::OnboardingScreenController(OnboardingService& service,
                                                       OnboardingDiagnostics& diagnostics, QObject* parent)
    : QObject(parent), service_(service), diagnostics_(diagnostics) {}

void OnboardingScreenController::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    emit busyChanged();
}

void OnboardingScreenController::complete() {
    auto running = completeAsync();
    Q_UNUSED(running);
}

void OnboardingScreenController::skip() {
    auto running = skipAsync();
    Q_UNUSED(running);
}

QCoro::Task<void> OnboardingScreenController::completeAsync() { return finish(true); }
QCoro::Task<void> OnboardingScreenController::skipAsync() { return finish(false); }

QCoro::Task<void> OnboardingScreenController::finish(bool completed) {
    const OnboardingAction action = completed ? OnboardingAction::complete : OnboardingAction::skip;
    diagnostics_.recordInteraction(action, pageIndex_);
    if (busy_) co_return;  // the first press is still being stored
    setBusy(true);
    diagnostics_.recordResponse(action);
    const OnboardingAsyncOperation operation =
        completed ? OnboardingAsyncOperation::completePersistence : OnboardingAsyncOperation::skipPersistence;
    try {
        auto storing = completed ? service_.completeOnboarding() : service_.skipOnboarding();
        auto watched = diagnostics_.monitor(operation, std::move(storing), pageIndex_);
        co_await watched;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[ONBOARD] Could not store the first-run flag: ") +
                                  exceptionText(std::current_exception());
    }
    setBusy(false);
    diagnostics_.recordPageResponse();
    emit finished();
}

}  // namespace quillora
