#pragma once

#include <QString>
#include <optional>

namespace quillora {

// The first-run buttons whose presses are watched for rage clicks.
enum class OnboardingAction {
    welcomeContinue,
    importDemo,
    skip,
    skipAi,
    downloadWhisper,
    openGroqKeys,
    pasteGroqKey,
    saveGroqKey,
    openProviderSettings,
    openAiSettings,
    setupLater,
    complete,
};

// The value's name ("welcomeContinue"): the subject of a report.
QString onboardingActionName(OnboardingAction action);
// The value of that name, or none.
std::optional<OnboardingAction> onboardingActionFromName(const QString& name);

}  // namespace quillora
