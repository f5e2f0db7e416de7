/*
 * Adapts the settings store to the narrower TtsSettings interface, so speech code can read its few
 * values without depending on the whole store.
 */
#pragma once

#include "core/services/tts/tts_settings.h"

namespace quillora {

class SettingsService;

// The speech output's view of the application's settings store.
class SettingsServiceTtsSettings : public TtsSettings {
public:
    explicit SettingsServiceTtsSettings(SettingsService& settings) : settings_(settings) {}

    QCoro::Task<QString> getTtsProvider() override;
    QCoro::Task<std::optional<QString>> getTtsVoiceId() override;
    QCoro::Task<QString> getTtsModelId() override;
    QCoro::Task<std::optional<QString>> getOpenAIApiKey() override;
    QCoro::Task<std::optional<QString>> getElevenLabsApiKey() override;

private:
    // Not owned: the store must outlive this adapter.
    SettingsService& settings_;
};

}  // namespace quillora
