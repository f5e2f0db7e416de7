#pragma once

#include "core/services/transcription/audio_transcriber.h"
#include "core/services/transcription/cloud_speech_to_text_engines.h"
#include "core/services/transcription/transcription_result.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QString>
#include <optional>

namespace quillora {

class NetworkThread;
class ElevenLabsRealtimeTranscriptionService;
class LocalTranscriptionEngines;
class TranscriptionSettings;

// The one entry point from an audio file to text: checks the file, runs the engine the
// settings choose, and lets local Whisper stand in when a cloud engine fails and a
// usable model is on disk. Keeps no state between calls, so calls may overlap.
class UnifiedTranscriptionService final : public AudioTranscriber {
public:
    UnifiedTranscriptionService(TranscriptionSettings& settings, ElevenLabsRealtimeTranscriptionService& realtime,
                                LocalTranscriptionEngines& local, NetworkThread* network,
                                SpeechToTextEndpoints endpoints = {});

    // Nothing when the chosen engine is `none`; a TranscriptionException on failure.
    // An absent language means the settings' transcription language.
    QCoro::Task<std::optional<TranscriptionResult>> transcribe(QString audioPath, std::optional<QString> language = std::nullopt,
                                                               bool forceDiarize = false, bool useRealtimeResult = false) override;

    static QString formatDiarizedTranscript(const QJsonArray& words, const QString& label);

    // Opens the connection that the chosen cloud engine's next upload uses, so that the
    // upload after a recording does not wait for the name look-up and the handshakes.
    QCoro::Task<void> openConnection();

private:
    QCoro::Task<TranscriptionResult> _dispatch(TranscriptionProvider provider, QString audioPath, QString language,
                                               bool forceDiarize, bool useRealtimeResult);

    TranscriptionSettings& _settings;
    LocalTranscriptionEngines& _local;
    CloudSpeechToTextEngines _cloud;
};

}  // namespace quillora
