#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace quillora {

class L10n;

// The kinds of a stopped merge; `other` carries a text of its own.
enum class MergeFailure { other, lockedProject, noNotes, allDeleted, audioNotFound, audioJoinFailed, audioCopyFailed };

// Why a note merge stopped. The screens show `text` in their language, chosen by the kind;
// the message is the service's own wording (Slovak) for logs and for callers that compare it.
class MergeException : public std::exception {
public:
    explicit MergeException(QString message);
    // `noteId` names the note of `audioNotFound`.
    explicit MergeException(MergeFailure failure, QString noteId = QString());

    MergeFailure failure() const { return failure_; }
    const QString& message() const { return message_; }
    // The text for the user in the language of `l10n`.
    QString text(const L10n& l10n) const;
    // A merge stopped because its recordings could not be found, copied or joined: nothing
    // of it was stored, and every source note keeps its recording.
    bool recordingsNotJoined() const {
        return failure_ == MergeFailure::audioNotFound || failure_ == MergeFailure::audioJoinFailed ||
               failure_ == MergeFailure::audioCopyFailed;
    }
    // "MergeException: " and the message.
    QString toString() const;
    const char* what() const noexcept override { return what_.constData(); }

private:
    MergeFailure failure_ = MergeFailure::other;
    QString noteId_;
    QString message_;
    QByteArray what_;
};

}  // namespace quillora
