#pragma once

#include <QString>
#include <stdexcept>

namespace quillora {

// A failure of the local Whisper engine: its library, the model, the audio or the run.
// The text is what the transcription service classifies and shows.
class WhisperException : public std::runtime_error {
public:
    explicit WhisperException(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

}  // namespace quillora
