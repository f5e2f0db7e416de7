#pragma once

#include "core/services/transcription/elevenlabs_realtime_result.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

namespace quillora {

// The realtime speech-to-text session and the finished transcripts it leaves behind, by
// the audio path of their recording. The recorder streams into the same instance the
// transcription service reads from, so a dictation already transcribed while the user
// spoke is not uploaded a second time. The streaming session itself builds on this class.
class ElevenLabsRealtimeTranscriptionService : public QObject {
    Q_OBJECT
public:
    explicit ElevenLabsRealtimeTranscriptionService(QObject* parent = nullptr);
    ~ElevenLabsRealtimeTranscriptionService() override;

    // The process-wide instance, for code that has no container at hand.
    static ElevenLabsRealtimeTranscriptionService& instance();

    // Removes and answers the result kept for exactly this path; nothing when there is none.
    std::optional<ElevenLabsRealtimeResult> claimResult(const QString& audioPath);
    // Keeps `result` under `audioPath`, replacing one kept there before.
    void storeResult(const QString& audioPath, const ElevenLabsRealtimeResult& result);

private:
    QHash<QString, ElevenLabsRealtimeResult> _results;
};

}  // namespace quillora
