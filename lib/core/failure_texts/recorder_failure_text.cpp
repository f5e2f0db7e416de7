#include "core/failure_texts/recorder_failure_text.h"

#include "l10n/l10n.h"

namespace quillora {

QString recorderFailureText(const L10n& l10n, RecorderFailure cause) {
    switch (cause) {
    case RecorderFailure::permissionDenied: return l10n.microphoneNotAllowed();
    case RecorderFailure::noInputDevice: return l10n.noMicrophoneMessage();
    case RecorderFailure::devicesUnreadable: return l10n.audioInputNoDevices();
    case RecorderFailure::notSaved: return l10n.errorFileSystem();
    case RecorderFailure::noAudio: return l10n.transcriptionRecordingEmpty();
    // No text of their own yet: the general one of a failed recording, still in the language.
    case RecorderFailure::captureFailed:
    case RecorderFailure::tooLong:
    case RecorderFailure::microphoneNotReleased: return l10n.recordingFailedTitle();
    }
    return l10n.unknownError();
}

}  // namespace quillora
