/*
 * Maps the first-run actions to fixed names and back. The reverse lookup goes through the forward
 * one, so the names are written down in one place.
 */
#include "features/onboarding/diagnostics/onboarding_action.h"

namespace quillora {

QString onboardingActionName(OnboardingAction action) {
    switch (action) {
    case OnboardingAction::welcomeContinue: return QStringLiteral("welcomeContinue");
    case OnboardingAction::importDemo: return QStringLiteral("importDemo");
    case OnboardingAction::skip: return QStringLiteral("skip");
    case OnboardingAction::skipAi: return QStringLiteral("skipAi");
    case OnboardingAction::downloadWhisper: return QStringLiteral("downloadWhisper");
    case OnboardingAction::openGroqKeys: return QStringLiteral("openGroqKeys");
    case OnboardingAction::pasteGroqKey: return QStringLiteral("pasteGroqKey");
    case OnboardingAction::saveGroqKey: return QStringLiteral("saveGroqKey");
    case OnboardingAction::openProviderSettings: return QStringLiteral("openProviderSettings");
    case OnboardingAction::openAiSettings: return QStringLiteral("openAiSettings");
    case OnboardingAction::setupLater: return QStringLiteral("setupLater");
    case OnboardingAction::complete: return QStringLiteral("complete");
    }
    // Reached only by a value outside the enum, such as one cast from a stray integer.
    return QString();
}

std::optional<OnboardingAction> onboardingActionFromName(const QString& name) {
    // Counts from 0 to `complete`, so the enum must stay without gaps and `complete` must stay
    // last; a value added after it would never be found. The comparison is exact: "skip" is found,
    // "Skip" gives none.
    for (int value = 0; value <= static_cast<int>(OnboardingAction::complete); ++value) {
        const auto action = static_cast<OnboardingAction>(value);
        if (onboardingActionName(action) == name) return action;
    }
    return std::nullopt;
}

}  // namespace quillora
