#pragma once

#include <QString>
#include <stdexcept>

namespace quillora {

// Why the microphone recorder failed. The recorder keeps its own English text for the
// logs; a screen shows the catalogue's text for the cause.
enum class RecorderFailure {
    permissionDenied,
    noInputDevice,
    devicesUnreadable,
    captureFailed,
    notSaved,
    noAudio,
    tooLong,
    microphoneNotReleased,
};

// A recorder failure thrown to the caller: the message is for the logs, the cause for the screen.
class RecorderFailureError : public std::runtime_error {
public:
    RecorderFailureError(RecorderFailure cause, const QString& message)
        : std::runtime_error(message.toStdString()), cause_(cause) {}

    RecorderFailure cause() const { return cause_; }

private:
    RecorderFailure cause_;
};

}  // namespace quillora
