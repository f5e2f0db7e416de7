#pragma once

#include "core/services/audio/recorder_settings.h"

namespace quillora {

class SettingsService;

// The recorder's settings read from the application's settings store.
class SettingsRecorderSettings : public RecorderSettings {
public:
    // The process-wide settings when none is given; `settings` must outlive this object.
    explicit SettingsRecorderSettings(SettingsService* settings = nullptr);

    QCoro::Task<bool> getAutoTranscribe() override;
    QCoro::Task<QString> getTranscriptionProviderName() override;
    QCoro::Task<QString> getElevenLabsModel() override;
    QCoro::Task<QString> getDefaultLanguage() override;
    QCoro::Task<std::optional<AudioInputDevice>> getInputDevice() override;

private:
    SettingsService& _settings;
};

}  // namespace quillora
