/*
 * Hands each read to the settings store and returns the store's own task. Nothing is cached and
 * these are no coroutines themselves, so the caller awaits the store directly and each call asks
 * it anew.
 */
#include "core/services/tts/settings_service_tts_settings.h"

#include "core/services/settings/settings_service.h"

namespace quillora {

QCoro::Task<QString> SettingsServiceTtsSettings::getTtsProvider() { return settings_.getTtsProvider(); }

QCoro::Task<std::optional<QString>> SettingsServiceTtsSettings::getTtsVoiceId() { return settings_.getTtsVoiceId(); }

QCoro::Task<QString> SettingsServiceTtsSettings::getTtsModelId() { return settings_.getTtsModelId(); }

QCoro::Task<std::optional<QString>> SettingsServiceTtsSettings::getOpenAIApiKey() {
    return settings_.getOpenAIApiKey();
}

QCoro::Task<std::optional<QString>> SettingsServiceTtsSettings::getElevenLabsApiKey() {
    return settings_.getElevenLabsApiKey();
}

}  // namespace quillora
