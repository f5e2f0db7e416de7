#pragma once

#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

#include "features/onboarding/services/onboarding_status.h"

namespace quillora {

class PreferencesStore;
class SettingsService;

// Decides whether the first-run pages are shown and keeps the first-run flags. The flags
// live in the preferences store as the text "true"; nothing ever clears them, and any
// other text counts as unset. Holds no state of its own, so each user may make one.
// Failures of either store reach the caller unchanged.
class OnboardingService {
public:
    static inline const QString completedKey = QStringLiteral("onboarding_completed");
    static inline const QString skippedKey = QStringLiteral("onboarding_skipped");
    static inline const QString providerPickerShownKey = QStringLiteral("onboarding_provider_picker_shown_v1");

    OnboardingService(SettingsService& settings, std::shared_ptr<PreferencesStore> preferences);

    // The first-run gate: once the pages were finished or skipped they never come back.
    QCoro::Task<OnboardingStatus> checkOnboardingStatus();
    // True exactly when nothing to transcribe with is configured; ignores the flags.
    QCoro::Task<bool> isDatabaseEmpty();
    QCoro::Task<void> completeOnboarding();
    QCoro::Task<void> skipOnboarding();
    QCoro::Task<bool> shouldShowGroqProviderPicker();
    QCoro::Task<void> markGroqProviderPickerShown();

private:
    QCoro::Task<OnboardingStatus> _getCurrentConfigStatus();
    bool isFlagSet(const QString& key) const;
    void setFlag(const QString& key);

    SettingsService& settings_;
    std::shared_ptr<PreferencesStore> preferences_;
};

}  // namespace quillora
