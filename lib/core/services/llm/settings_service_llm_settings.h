#pragma once

#include "core/services/llm/llm_settings.h"

namespace quillora {

class SettingsService;

// The language-model client's view of the application's settings store.
class SettingsServiceLlmSettings : public LLMSettings {
public:
    explicit SettingsServiceLlmSettings(SettingsService& settings) : settings_(settings) {}

    QCoro::Task<std::optional<QString>> getLlmProvider() override;
    QCoro::Task<std::optional<QString>> getLlmModel() override;
    QCoro::Task<std::optional<QString>> getLlmModelStrong() override;
    QCoro::Task<std::optional<QString>> getLlmModelRewrite() override;
    QCoro::Task<std::optional<QString>> getAnthropicApiKey() override;
    QCoro::Task<std::optional<QString>> getOpenAIApiKey() override;
    QCoro::Task<std::optional<QString>> getGeminiApiKey() override;
    QCoro::Task<std::optional<QString>> getGroqApiKey() override;

private:
    SettingsService& settings_;
};

}  // namespace quillora
