#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <string>

namespace quillora {

class L10n;

// A failure of the on-device Parakeet engine: its installation, its server or a transcription.
// Much of it happens on a worker thread or in a server process, where no language is known:
// the message is English, for the logs, and the user is told by the cause, in the language
// of the interface.
class ParakeetException : public std::exception {
public:
    // What the user can tell apart and act on; a cause's text takes `argument` where noted.
    enum class Cause {
        failed,                // none: a failure of no kind of ours
        platformUnsupported,   //
        notInstalled,          //
        runtimeDigestMissing,  // no SHA-256 is configured for this system's runtime archive
        downloadRefused,       // the HTTP status
        downloadFailed,        // dropped, no answer, or ended early
        checksumMismatch,      //
        archiveDamaged,        // cannot be opened, decompressed or read, or leaves its folder
        serverProgramMissing,  //
        modelFileMissing,      // the file's name
        writeFailed,           // the path of the file or folder
        readFailed,            // the path
        audioConversionFailed, //
        recordingUnreadable,   // the converted recording is no WAV file the server takes
        noFreePort,            //
        serverNotStarted,      // the program could not be run
        serverExited,          // the exit code
        serverStartTimedOut,   // the seconds waited
        serverNoAnswer,        // no connection, no reply, or a close without a transcript
    };

    ParakeetException(Cause cause, QString message, QString argument = {});

    Cause cause() const { return cause_; }
    const QString& argument() const { return argument_; }
    const QString& message() const { return message_; }
    QString toString() const { return QStringLiteral("ParakeetException: ") + message_; }
    const char* what() const noexcept override { return what_.c_str(); }
    // The text for the user in the language of `l10n`.
    QString text(const L10n& l10n) const { return causeText(l10n, cause_, argument_); }

    // The engine's name as the texts show it; a name, never translated.
    static QString engineName() { return QStringLiteral("Parakeet"); }
    // The cause's name as failed transcriptions store it: a name never changes its meaning.
    static QString causeName(Cause cause);
    // The cause a stored name stands for; nothing for a name this version does not know.
    static std::optional<Cause> causeNamed(const QString& name);
    // The text of `cause` with its `argument`; the general engine failure for no cause.
    static QString causeText(const L10n& l10n, std::optional<Cause> cause, const QString& argument);

private:
    Cause cause_;
    QString message_;
    QString argument_;
    std::string what_;
};

}  // namespace quillora
