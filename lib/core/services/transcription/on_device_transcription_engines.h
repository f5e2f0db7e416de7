#pragma once

#include "core/services/transcription/local_transcription_engines.h"
#include "core/services/transcription/whisper/whisper_model.h"

#include <memory>

namespace quillora {

class ParakeetTranscriber;
class TranscriptionException;
class TranscriptionSettings;
class WhisperBridge;
class WhisperException;

// The engines that run on this machine: local Whisper with the model chosen in the
// settings, and Parakeet. Their failures carry the cause the screens word them by; none of
// them is retried or falls back.
class OnDeviceTranscriptionEngines final : public LocalTranscriptionEngines {
public:
    // A model file shorter than this is a broken download.
    static constexpr qint64 kMinimumModelBytes = WhisperModels::kMinimumFileBytes;

    // `parakeet` may be null while this build has no Parakeet engine.
    OnDeviceTranscriptionEngines(TranscriptionSettings& settings, std::shared_ptr<WhisperBridge> bridge,
                                 ParakeetTranscriber* parakeet);

    QCoro::Task<bool> isWhisperModelAvailable() override;
    QCoro::Task<TranscriptionResult> transcribeWhisperLocal(QString audioPath, QString language) override;
    QCoro::Task<TranscriptionResult> transcribeParakeet(QString audioPath, QString language) override;

    // The error of a failed Whisper run, chosen by the failure's description (for failures
    // that do not say their cause).
    static TranscriptionException whisperFailure(const QString& description);
    // The same, chosen by the engine's own cause of failure.
    static TranscriptionException whisperFailure(const WhisperException& failure);

private:
    QCoro::Task<TranscriptionResult> _transcribeWhisperLocal(QString audioPath, QString language);

    TranscriptionSettings& _settings;
    std::shared_ptr<WhisperBridge> _bridge;
    ParakeetTranscriber* _parakeet;
};

}  // namespace quillora
