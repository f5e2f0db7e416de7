#pragma once

#include "core/services/transcription/transcription_result.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace quillora {

// Turns one audio file into text; what the queue's worker needs of the transcription service.
class AudioTranscriber {
public:
    virtual ~AudioTranscriber() = default;
    // Nothing when no engine is chosen; a TranscriptionException (or an engine's own
    // failure) when the audio cannot be transcribed.
    virtual QCoro::Task<std::optional<TranscriptionResult>> transcribe(QString audioPath, std::optional<QString> language,
                                                                       bool forceDiarize, bool useRealtimeResult) = 0;
};

}  // namespace quillora
