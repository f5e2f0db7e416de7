#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/audio/audio_input_device.h"

namespace quillora {

// The settings the recorder reads, anew for every start.
class RecorderSettings {
public:
    virtual ~RecorderSettings() = default;

    virtual QCoro::Task<bool> getAutoTranscribe() = 0;
    // The stored engine's name ("elevenlabs", "whisperLocal", ...).
    virtual QCoro::Task<QString> getTranscriptionProviderName() = 0;
    virtual QCoro::Task<QString> getElevenLabsModel() = 0;
    virtual QCoro::Task<QString> getDefaultLanguage() = 0;
    // The microphone the user chose in the settings; none: the system's default.
    virtual QCoro::Task<std::optional<AudioInputDevice>> getInputDevice() { co_return std::nullopt; }
};

}  // namespace quillora
