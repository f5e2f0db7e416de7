/*
 * Reports no local model and fails both kinds of transcription with an engine-unavailable error
 * that names the engine.
 */
#include "core/services/transcription/local_transcription_engines.h"

#include "core/services/transcription/transcription_exception.h"

namespace quillora {

QCoro::Task<bool> UnavailableLocalTranscriptionEngines::isWhisperModelAvailable() { co_return false; }

QCoro::Task<TranscriptionResult> UnavailableLocalTranscriptionEngines::transcribeWhisperLocal(QString, QString) {
    throw TranscriptionException::engineUnavailable(QStringLiteral("Whisper"));
    // The co_return makes this a coroutine, so the error surfaces at the await, not at the call.
    co_return {};
}

QCoro::Task<TranscriptionResult> UnavailableLocalTranscriptionEngines::transcribeParakeet(QString, QString) {
    throw TranscriptionException::engineUnavailable(QStringLiteral("Parakeet"));
    co_return {};
}

}  // namespace quillora
