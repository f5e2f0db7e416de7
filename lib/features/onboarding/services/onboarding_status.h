#pragma once

#include <QString>

namespace quillora {

// What the first-run decision found: whether the first-run pages are needed, and how
// much of the set-up is already there.
enum class OnboardingStatus {
    needsOnboarding,         // nothing to transcribe with is configured
    hasTranscriptionConfig,  // transcription works, no language-model key is stored
    fullyConfigured,         // transcription works and a language-model key is stored
};

// "OnboardingStatus." followed by the value's name, as the start-up diagnostics print it.
QString onboardingStatusText(OnboardingStatus status);

}  // namespace quillora
