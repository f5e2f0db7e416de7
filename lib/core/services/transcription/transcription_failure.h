#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quillora {

// Why a transcription failed, in the form the screens turn into words: they choose the text
// by the cause, in the interface's language of the moment they show it, and fill in the
// arguments. A failure's own message stays English and goes to the logs.
struct TranscriptionFailure {
    // Each cause with the arguments it takes, in this order.
    enum class Cause {
        described,              // none: the message (a provider's own words) is shown as it stands
        audioFileMissing,       // path
        recordingEmpty,         //
        apiKeyMissing,          // provider
        providerError,          // provider, HTTP status
        connectionFailed,       // the transport's description
        engineUnavailable,      // engine
        engineFailed,           // engine, the engine's description
        whisperModelNotChosen,  //
        whisperModelNotFound,   // the description of why
        whisperOutOfMemory,     //
        audioFormatUnreadable,  //
        parakeetFailed,         // the Parakeet cause's stored name, its argument or ""
    };

    Cause cause = Cause::described;
    QStringList arguments;

    // "failure:" followed by a JSON array of the cause's name and its arguments; the empty
    // text for `described`, which has no payload of its own.
    QString payload() const;
    // The failure a payload names; nothing for any other text, an unknown cause or a wrong
    // number of arguments.
    static std::optional<TranscriptionFailure> fromPayload(const QString& payload);
};

}  // namespace quillora
