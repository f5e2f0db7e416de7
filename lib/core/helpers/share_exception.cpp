/*
 * Carries two wordings: an English message fixed at construction, and a text looked up from the
 * cause each time a screen asks for one.
 */
#include "core/helpers/share_exception.h"

#include "l10n/l10n.h"
#include "l10n/l10n_delegate.h"

namespace quillora {

ShareException::ShareException(const QString& message) : ShareException(ShareFailure::other, message) {}

// A temporary with an empty message is built through the private constructor just to look up the
// English text of the cause. For `other` that lookup falls back to the empty message.
ShareException::ShareException(ShareFailure cause)
    : ShareException(cause, ShareException(cause, QString()).text(lookupL10n(QStringLiteral("en")))) {}

ShareException::ShareException(ShareFailure cause, const QString& message, QString file)
    : std::runtime_error(message.toStdString()), cause_(cause), message_(message), file_(std::move(file)) {}

ShareException ShareException::notSaved(const QString& target, const QString& reason) {
    // The target goes in twice: inside the log message, and alone as the file that text() names.
    return {ShareFailure::notSaved, QStringLiteral("%1: %2").arg(target, reason), target};
}

QString ShareException::text(const L10n& l10n) const {
    switch (cause_) {
    case ShareFailure::noAudioFiles: return l10n.shareNoAudioFiles();
    case ShareFailure::noteHasNoAudio: return l10n.shareNoteHasNoAudio();
    case ShareFailure::audioFileMissing: return l10n.shareAudioFileMissing();
    case ShareFailure::notSaved: return l10n.archiveFailureWrite(file_);
    case ShareFailure::clipboardUnavailable: return l10n.shareClipboardUnavailable();
    case ShareFailure::other: break;
    }
    return message_;
}

}  // namespace quillora
