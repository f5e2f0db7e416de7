#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace quillora {

// The on-device Parakeet engine as the transcription service uses it; the engine itself
// (installation, server process) lies behind this.
class ParakeetTranscriber {
public:
    virtual ~ParakeetTranscriber() = default;

    // The recognised text of the audio file, untrimmed. Throws ParakeetException.
    virtual QCoro::Task<QString> transcribe(QString audioPath) = 0;
};

}  // namespace quillora
