#include "core/services/audio/settings_recorder_settings.h"

#include "core/services/settings/settings_service.h"

namespace quillora {

SettingsRecorderSettings::SettingsRecorderSettings(SettingsService* settings)
    : _settings(settings ? *settings : SettingsService::instance()) {}

QCoro::Task<bool> SettingsRecorderSettings::getAutoTranscribe() { return _settings.getAutoTranscribe(); }

QCoro::Task<QString> SettingsRecorderSettings::getTranscriptionProviderName() {
    co_return transcriptionProviderName(co_await _settings.getTranscriptionProvider());
}

QCoro::Task<QString> SettingsRecorderSettings::getElevenLabsModel() { return _settings.getElevenLabsModel(); }

QCoro::Task<QString> SettingsRecorderSettings::getDefaultLanguage() { return _settings.getDefaultLanguage(); }

}  // namespace quillora
