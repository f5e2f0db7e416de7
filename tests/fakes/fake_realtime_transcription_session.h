#pragma once

#include <QByteArray>
#include <QStringList>

#include "core/services/audio/realtime_transcription_session.h"

namespace quillora::test {

// Records what the recorder asks of the realtime session; `failStart` makes starts throw.
class FakeRealtimeTranscriptionSession : public RealtimeTranscriptionSession {
    Q_OBJECT
public:
    using RealtimeTranscriptionSession::RealtimeTranscriptionSession;

    QCoro::Task<void> startSession(QString audioPath, QString language) override;
    void addAudio(const QByteArray& pcm) override { audio += pcm; }
    QCoro::Task<std::optional<QString>> finish() override;
    QCoro::Task<void> abort() override;
    ElevenLabsRealtimeState state() const override { return {}; }

    bool failStart = false;
    QStringList calls;  // "start <path> <language>", "finish", "abort"
    QByteArray audio;
};

}  // namespace quillora::test
