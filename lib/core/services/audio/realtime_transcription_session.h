#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/transcription/elevenlabs_realtime_state.h"

namespace quillora {

// The part of the realtime speech-to-text session that the recorder drives: a session is
// opened for the recording's final path, fed PCM as it is captured, and finished (its text
// then kept for that path) or aborted.
class RealtimeTranscriptionSession : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~RealtimeTranscriptionSession() override = default;

    // Throws when no session could be opened (no key, no connection, no confirmation).
    virtual QCoro::Task<void> startSession(QString audioPath, QString language) = 0;
    // 16-bit little-endian mono PCM at 16 kHz; ignored unless a session streams.
    virtual void addAudio(const QByteArray& pcm) = 0;
    // Commits the rest and keeps the final text for the session's path; the text, or nothing.
    virtual QCoro::Task<std::optional<QString>> finish() = 0;
    virtual QCoro::Task<void> abort() = 0;
    virtual ElevenLabsRealtimeState state() const = 0;

Q_SIGNALS:
    void stateChanged(const quillora::ElevenLabsRealtimeState& state);
};

}  // namespace quillora
