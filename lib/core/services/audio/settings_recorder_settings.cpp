/*
 * Answers the recorder's questions by asking the settings store at that moment; nothing is kept
 * here, so a changed setting shows at the next call. Some answers pass straight through, while the
 * engine is turned into its name and the microphone is put together from two stored values.
 */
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

QCoro::Task<std::optional<AudioInputDevice>> SettingsRecorderSettings::getInputDevice() {
    const std::optional<QString> id = co_await _settings.getAudioInputDeviceId();
    // An empty id counts as no choice, and the label is then not read.
    if (!id || id->isEmpty()) co_return std::nullopt;
    const std::optional<QString> label = co_await _settings.getAudioInputDeviceLabel();
    // The id alone makes the choice: a missing label becomes an empty one.
    co_return AudioInputDevice{*id, label.value_or(QString())};
}

}  // namespace quillora
