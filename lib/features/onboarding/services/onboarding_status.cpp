/*
 * Maps each first-run status to a fixed diagnostic text through one switch; a value outside the
 * enumerators falls through to the needsOnboarding text, so the result is not empty.
 */
#include "features/onboarding/services/onboarding_status.h"

namespace quillora {

QString onboardingStatusText(OnboardingStatus status) {
    switch (status) {
    case OnboardingStatus::needsOnboarding:
        return QStringLiteral("OnboardingStatus.needsOnboarding");
    case OnboardingStatus::hasTranscriptionConfig:
        return QStringLiteral("OnboardingStatus.hasTranscriptionConfig");
    case OnboardingStatus::fullyConfigured:
        return QStringLiteral("OnboardingStatus.fullyConfigured");
    }
    return QStringLiteral("OnboardingStatus.needsOnboarding");
}

}  // namespace quillora
