#pragma once

#include "core/services/transcription/transcription_result.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace quillora {

// The on-device engines the transcription service can dispatch to, and the check that
// decides whether a failed cloud engine may fall back to local Whisper.
class LocalTranscriptionEngines {
public:
    virtual ~LocalTranscriptionEngines() = default;

    // True when the chosen Whisper model file is on disk and large enough to be whole.
    virtual QCoro::Task<bool> isWhisperModelAvailable() = 0;
    virtual QCoro::Task<TranscriptionResult> transcribeWhisperLocal(QString audioPath, QString language) = 0;
    virtual QCoro::Task<TranscriptionResult> transcribeParakeet(QString audioPath, QString language) = 0;
};

// Stands in while this build has no on-device engine: no fallback is offered and a
// local transcription fails with a clear message instead of hanging or passing empty.
class UnavailableLocalTranscriptionEngines final : public LocalTranscriptionEngines {
public:
    QCoro::Task<bool> isWhisperModelAvailable() override;
    QCoro::Task<TranscriptionResult> transcribeWhisperLocal(QString audioPath, QString language) override;
    QCoro::Task<TranscriptionResult> transcribeParakeet(QString audioPath, QString language) override;
};

}  // namespace quillora
