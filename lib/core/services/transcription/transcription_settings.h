#pragma once

#include "core/services/transcription/transcription_provider.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace quillora {

// The settings the transcription service, its engines and the queue read, each anew
// for every use, so a change in the settings screen applies to the next job.
class TranscriptionSettings {
public:
    virtual ~TranscriptionSettings() = default;

    virtual QCoro::Task<TranscriptionProvider> getTranscriptionProvider() = 0;
    virtual QCoro::Task<QString> getDefaultLanguage() = 0;
    virtual QCoro::Task<std::optional<QString>> getAppLanguage() = 0;
    virtual QCoro::Task<QString> getWhisperLocalModel() = 0;
    virtual QCoro::Task<QString> getGroqModel() = 0;
    virtual QCoro::Task<QString> getElevenLabsModel() = 0;
    virtual QCoro::Task<bool> getDiarize() = 0;
    virtual QCoro::Task<int> getNumSpeakers() = 0;

    virtual QCoro::Task<std::optional<QString>> getOpenAIApiKey() = 0;
    virtual QCoro::Task<std::optional<QString>> getGroqApiKey() = 0;
    virtual QCoro::Task<std::optional<QString>> getElevenLabsApiKey() = 0;

    virtual QCoro::Task<int> getAutoTranscribeMaxMinutes() = 0;
    virtual QCoro::Task<bool> getFilterBracketedText() = 0;
    virtual QCoro::Task<bool> getCopyToClipboardAfterTranscription() = 0;
    virtual QCoro::Task<bool> getQuickNotesAutoCopy() = 0;
};

}  // namespace quillora
