/*
 * Derives the first-run status from two stores: the settings tell what is configured, the
 * preferences hold the flags. One private check reads the settings, and both the gate and the
 * emptiness question build on it. Only the gate then lets a finished or skipped flag override a
 * missing set-up. Completing, skipping and marking the picker as shown each set one flag.
 */
#include "features/onboarding/services/onboarding_service.h"

#include <optional>

#include "core/services/llm/settings_service_llm_settings.h"
#include "core/services/llm_service.h"
#include "core/services/settings/preferences_store.h"
#include "core/services/settings/settings_service.h"

namespace quillora {

namespace {
// An empty string counts as not set, the same as no value at all.
bool counts(const std::optional<QString>& value) { return value && !value->isEmpty(); }
}  // namespace

// The settings are held by reference and must outlive this object and its running tasks; the
// preferences pointer is used without a null check.
OnboardingService::OnboardingService(SettingsService& settings, std::shared_ptr<PreferencesStore> preferences)
    : settings_(settings), preferences_(std::move(preferences)) {}

bool OnboardingService::isFlagSet(const QString& key) const {
    const std::optional<QString> stored = preferences_->getString(key);
    return stored && *stored == QStringLiteral("true");
}

void OnboardingService::setFlag(const QString& key) { preferences_->setString(key, QStringLiteral("true")); }

QCoro::Task<OnboardingStatus> OnboardingService::_getCurrentConfigStatus() {
    // All four are read, in this order, even when an earlier one already counts.
    const std::optional<QString> whisperModel = co_await settings_.getWhisperLocalModelOrNull();
    const std::optional<QString> elevenLabsKey = co_await settings_.getElevenLabsApiKey();
    const std::optional<QString> openAIKey = co_await settings_.getOpenAIApiKey();
    const std::optional<QString> groqKey = co_await settings_.getGroqApiKey();
    // Only a way to transcribe counts here: an Anthropic or Gemini key alone does not.
    if (!counts(whisperModel) && !counts(elevenLabsKey) && !counts(openAIKey) && !counts(groqKey))
        co_return OnboardingStatus::needsOnboarding;

    // Reached only once a way to transcribe is configured, so the answer merely separates the two
    // upper states.
    auto asking = LLMService::hasAnyApiKeyIn(std::make_shared<SettingsServiceLlmSettings>(settings_));
    const bool hasLanguageModel = co_await asking;
    co_return hasLanguageModel ? OnboardingStatus::fullyConfigured : OnboardingStatus::hasTranscriptionConfig;
}

// The flags change needsOnboarding alone: with skipped set and nothing configured the result is
// hasTranscriptionConfig, although there is nothing to transcribe with, while fullyConfigured
// passes through as it is.
QCoro::Task<OnboardingStatus> OnboardingService::checkOnboardingStatus() {
    const bool completed = isFlagSet(completedKey);
    const bool skipped = isFlagSet(skippedKey);
    const OnboardingStatus status = co_await _getCurrentConfigStatus();
    if ((completed || skipped) && status == OnboardingStatus::needsOnboarding)
        co_return OnboardingStatus::hasTranscriptionConfig;
    co_return status;
}

QCoro::Task<bool> OnboardingService::isDatabaseEmpty() {
    const OnboardingStatus status = co_await _getCurrentConfigStatus();
    co_return status == OnboardingStatus::needsOnboarding;
}

QCoro::Task<void> OnboardingService::completeOnboarding() {
    setFlag(completedKey);
    co_return;
}

QCoro::Task<void> OnboardingService::skipOnboarding() {
    setFlag(skippedKey);
    co_return;
}

QCoro::Task<bool> OnboardingService::shouldShowGroqProviderPicker() { co_return !isFlagSet(providerPickerShownKey); }

QCoro::Task<void> OnboardingService::markGroqProviderPickerShown() {
    setFlag(providerPickerShownKey);
    co_return;
}

}  // namespace quillora
