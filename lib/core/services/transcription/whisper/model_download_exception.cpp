/*
 * Turns the cause stored in a download failure into a localised sentence, filling in the stored
 * arguments.
 */
#include "core/services/transcription/whisper/model_download_exception.h"

namespace quillora {

QString ModelDownloadException::text(const L10n& l10n) const {
    // Each cause was thrown with as many arguments as its text takes.
    const QString first = arguments_.value(0);
    switch (cause_) {
    case Cause::noModel: return l10n.whisperModelNotChosen();
    case Cause::refused: return l10n.modelDownloadHttpError(first);
    case Cause::cancelled: return l10n.downloadFailureCancelled();
    case Cause::stalled: return l10n.downloadFailureTimeout(first);
    case Cause::connectionFailed: return l10n.downloadFailureNetwork();
    case Cause::saveFailed: return l10n.downloadFailureSave();
    case Cause::incomplete: return l10n.downloadFailureIncomplete(first, arguments_.value(1));
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // when a new cause has no text here.
    return l10n.unknownError();
}

}  // namespace quillora
