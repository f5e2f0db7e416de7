#pragma once

#include "core/services/audio/recorder_settings.h"

namespace quillora::test {

// Recorder settings held in plain fields; defaults are the application's. Each answer is a
// copy: QCoro moves from a returned lvalue, which would empty the field for the next read.
class FakeRecorderSettings : public RecorderSettings {
public:
    QCoro::Task<bool> getAutoTranscribe() override { co_return autoTranscribe; }
    QCoro::Task<QString> getTranscriptionProviderName() override { co_return QString(provider); }
    QCoro::Task<QString> getElevenLabsModel() override { co_return QString(elevenLabsModel); }
    QCoro::Task<QString> getDefaultLanguage() override { co_return QString(language); }
    QCoro::Task<std::optional<AudioInputDevice>> getInputDevice() override {
        co_return std::optional<AudioInputDevice>(inputDevice);
    }

    // The realtime engine chosen.
    void chooseRealtime() {
        provider = QStringLiteral("elevenlabs");
        elevenLabsModel = QStringLiteral("scribe_v2_realtime");
    }

    bool autoTranscribe = true;
    QString provider = QStringLiteral("whisperLocal");
    QString elevenLabsModel = QStringLiteral("scribe_v2");
    QString language = QStringLiteral("auto");
    std::optional<AudioInputDevice> inputDevice;
};

}  // namespace quillora::test
