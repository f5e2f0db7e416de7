/*
 * Builds the exception of a stopped merge and its wording. Given a kind, the constructor fixes the
 * Slovak message at once, while text() can be asked again later for another language.
 */
#include "core/services/merge/merge_exception.h"

#include "l10n/l10n.h"
#include "l10n/l10n_delegate.h"

namespace quillora {

// message_ is declared before what_, so it is already filled when toString() reads it.
MergeException::MergeException(QString message) : message_(std::move(message)), what_(toString().toUtf8()) {}

MergeException::MergeException(MergeFailure failure, QString noteId)
    : failure_(failure), noteId_(std::move(noteId)) {
    // text() reads failure_ and noteId_, so both must be set before this call.
    message_ = text(lookupL10n(QStringLiteral("sk")));
    what_ = toString().toUtf8();
}

QString MergeException::text(const L10n& l10n) const {
    switch (failure_) {
    case MergeFailure::lockedProject: return l10n.mergeLockedProject();
    case MergeFailure::noNotes: return l10n.mergeNoNotes();
    case MergeFailure::allDeleted: return l10n.mergeAllDeleted();
    case MergeFailure::audioNotFound: return l10n.mergeAudioNotFound(noteId_);
    case MergeFailure::audioJoinFailed: return l10n.mergeAudioJoinFailed();
    case MergeFailure::audioCopyFailed: return l10n.mergeAudioCopyFailed();
    case MergeFailure::other: break;
    }
    return message_;
}

QString MergeException::toString() const { return QStringLiteral("MergeException: ") + message_; }

}  // namespace quillora
