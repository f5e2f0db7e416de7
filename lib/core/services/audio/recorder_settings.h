#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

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
};

}  // namespace quillora
