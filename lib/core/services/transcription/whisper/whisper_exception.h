#pragma once

#include <QString>
#include <stdexcept>

namespace quillora {

// A failure of the local Whisper engine. Its cause, not its wording, decides what the
// transcription service tells the user: a text may quote a path or a library's own error,
// which can contain any word.
class WhisperException : public std::runtime_error {
public:
    enum class Cause {
        library,     // the whisper.cpp library cannot be loaded or bound
        model,       // the model file cannot be loaded
        conversion,  // the audio could not be turned into 16 kHz mono WAV
        audio,       // the WAV file is malformed or missing
        memory,      // out of memory
        run,         // whisper.cpp's full run failed
        files,       // a working file could not be read or written (a full disk, rights)
        other,
    };

    explicit WhisperException(const QString& message, Cause cause = Cause::other)
        : std::runtime_error(message.toStdString()), _cause(cause) {}
    QString message() const { return QString::fromStdString(what()); }
    Cause cause() const { return _cause; }

private:
    Cause _cause;
};

}  // namespace quillora
