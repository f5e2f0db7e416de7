#pragma once

#include <QString>
#include <stdexcept>

namespace quillora {

class L10n;

// Why nothing could be shared; `other` carries a text of its own, `notSaved` the file it
// could not write; `clipboardUnavailable`: a shared text goes to the clipboard, and the
// session offers none.
enum class ShareFailure { other, noAudioFiles, noteHasNoAudio, audioFileMissing, notSaved, clipboardUnavailable };

// Nothing could be shared. The screens show `text` in their language, chosen by the cause;
// `message` is the English wording for logs.
class ShareException : public std::runtime_error {
public:
    explicit ShareException(const QString& message);
    explicit ShareException(ShareFailure cause);
    // The copy the user chose a place for could not be written there; `reason` is the
    // system's, for the log.
    static ShareException notSaved(const QString& target, const QString& reason);

    ShareFailure cause() const { return cause_; }
    const QString& message() const { return message_; }
    // "ShareException: " and the message.
    QString toString() const { return QStringLiteral("ShareException: ") + message_; }
    // The text for the user in the language of `l10n`.
    QString text(const L10n& l10n) const;

private:
    ShareException(ShareFailure cause, const QString& message, QString file = {});

    ShareFailure cause_;
    QString message_;
    QString file_;
};

}  // namespace quillora
