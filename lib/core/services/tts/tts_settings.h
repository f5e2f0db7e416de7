#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quillora {

// What the speech output reads of the settings store, anew on every call.
class TtsSettings {
public:
    virtual ~TtsSettings() = default;

    // "auto" when absent; "system", "openai" or "elevenlabs".
    virtual QCoro::Task<QString> getTtsProvider() = 0;
    virtual QCoro::Task<std::optional<QString>> getTtsVoiceId() = 0;
    // The ElevenLabs synthesis model.
    virtual QCoro::Task<QString> getTtsModelId() = 0;
    virtual QCoro::Task<std::optional<QString>> getOpenAIApiKey() = 0;
    virtual QCoro::Task<std::optional<QString>> getElevenLabsApiKey() = 0;
};

}  // namespace quillora
