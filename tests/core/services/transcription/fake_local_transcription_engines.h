/*
 * Stands in for the local engines so that tests can steer the outcome through public fields:
 * Whisper answers or throws as set, while Parakeet fails on every call.
 */
#pragma once

#include "core/services/transcription/local_transcription_engines.h"
#include "core/services/transcription/transcription_exception.h"

#include <optional>

namespace quillora::test {

// Local engines that answer a canned text or fail, and count their calls.
class FakeLocalTranscriptionEngines : public LocalTranscriptionEngines {
public:
    bool modelAvailable = false;
    // When set, each Whisper call throws a copy of it, until it is reset.
    std::optional<TranscriptionException> whisperFailure;
    QString whisperText = QStringLiteral("local text");
    int whisperCalls = 0;
    int parakeetCalls = 0;
    QString lastLanguage;

    QCoro::Task<bool> isWhisperModelAvailable() override { co_return modelAvailable; }
    QCoro::Task<TranscriptionResult> transcribeWhisperLocal(QString, QString language) override {
        // Counted before the possible throw, so failed attempts are included.
        ++whisperCalls;
        lastLanguage = language;
        if (whisperFailure) throw *whisperFailure;
        co_return TranscriptionResult{whisperText, language, 5, TranscriptionProvider::whisperLocal, false};
    }
    QCoro::Task<TranscriptionResult> transcribeParakeet(QString, QString) override {
        ++parakeetCalls;
        throw TranscriptionException(QStringLiteral("Parakeet chyba: server did not start"));
        // Never reached, but it makes the function a coroutine. Without it the exception would
        // leave the call itself instead of arriving through the awaited task.
        co_return {};
    }
};

}  // namespace quillora::test
