#pragma once

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

namespace quillora {

// The root view's question to the first-run status: its printed form
// ("OnboardingStatus.needsOnboarding") and whether the first-run pages are shown.
struct OnboardingDecision {
    QString status;
    bool needsOnboarding = false;
};
using OnboardingCheck = std::function<QCoro::Task<OnboardingDecision>()>;

}  // namespace quillora
