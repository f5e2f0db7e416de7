#include "core/services/llm/settings_service_llm_settings.h"

#include "core/services/settings/settings_service.h"

namespace quillora {

QCoro::Task<std::optional<QString>> SettingsServiceLlmSettings::getLlmProvider() { return settings_.getLlmProvider(); }
QCoro::Task<std::optional<QString>> SettingsServiceLlmSettings::getLlmModel() { return settings_.getLlmModel(); }
QCoro::Task<std::optional<QString>> SettingsServiceLlmSettings::getLlmModelStrong() { return settings_.getLlmModelStrong(); }
QCoro::Task<std::optional<QString>> SettingsServiceLlmSettings::getLlmModelRewrite() { return settings_.getLlmModelRewrite(); }
QCoro::Task<std::optional<QString>> SettingsServiceLlmSettings::getAnthropicApiKey() { return settings_.getAnthropicApiKey(); }
QCoro::Task<std::optional<QString>> SettingsServiceLlmSettings::getOpenAIApiKey() { return settings_.getOpenAIApiKey(); }
QCoro::Task<std::optional<QString>> SettingsServiceLlmSettings::getGeminiApiKey() { return settings_.getGeminiApiKey(); }
QCoro::Task<std::optional<QString>> SettingsServiceLlmSettings::getGroqApiKey() { return settings_.getGroqApiKey(); }

}  // namespace quillora
