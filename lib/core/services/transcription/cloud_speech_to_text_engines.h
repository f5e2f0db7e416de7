#pragma once

#include "core/services/transcription/speech_to_text_endpoints.h"
#include "core/services/transcription/transcription_result.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace quillora {

class NetworkThread;
class ElevenLabsRealtimeTranscriptionService;
class TranscriptionSettings;

// The OpenAI, Groq and ElevenLabs speech-to-text engines: each uploads the whole file in
// one request with the user's key and maps the answer onto a result or a coded
// TranscriptionException. No request is retried.
class CloudSpeechToTextEngines {
public:
    CloudSpeechToTextEngines(TranscriptionSettings& settings, ElevenLabsRealtimeTranscriptionService& realtime,
                             NetworkThread* network, SpeechToTextEndpoints endpoints = {});

    QCoro::Task<TranscriptionResult> transcribeOpenAI(QString audioPath, QString language);
    QCoro::Task<TranscriptionResult> transcribeGroq(QString audioPath, QString language);
    // `diarize` already combines the caller's request with the setting.
    QCoro::Task<TranscriptionResult> transcribeElevenLabs(QString audioPath, QString language, bool diarize,
                                                          bool useRealtimeResult);
    // Opens a connection to the provider's host that its next upload then uses; nothing
    // for a provider that is not one of these.
    void openConnection(TranscriptionProvider provider);

private:
    struct WhisperStyleProvider;
    QCoro::Task<TranscriptionResult> transcribeWhisperStyle(const WhisperStyleProvider& provider, QString apiKey,
                                                            QString model, QString audioPath, QString language);

    TranscriptionSettings& _settings;
    ElevenLabsRealtimeTranscriptionService& _realtime;
    NetworkThread* _network;
    SpeechToTextEndpoints _endpoints;
};

}  // namespace quillora
