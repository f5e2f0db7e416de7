/*
 * Builds the exceptions for file failures and turns a cause into the user's text. The system's
 * reason goes only into the English message; `text` works from the cause and the arguments alone,
 * so their order must match the cases here.
 */
#include "core/services/export/project_archive_exception.h"

#include <QFileInfo>

#include "l10n/l10n.h"

namespace quillora {

// Only the file name is kept, so the folder path appears in neither the log message nor the user's
// text. Both placeholders are filled in one call, so a "%2" inside the name is left alone.
ProjectArchiveException ProjectArchiveException::unreadable(const QString& path, const QString& why) {
    const QString name = QFileInfo(path).fileName();
    return {Cause::readFailed, QStringLiteral("Cannot read %1: %2").arg(name, why), {name}};
}

ProjectArchiveException ProjectArchiveException::unwritable(const QString& path, const QString& why) {
    const QString name = QFileInfo(path).fileName();
    return {Cause::writeFailed, QStringLiteral("Cannot write %1: %2").arg(name, why), {name}};
}

QString ProjectArchiveException::text(const L10n& l10n) const {
    // An index past the end gives an empty string instead of failing.
    const auto arg = [this](qsizetype i) { return arguments_.value(i); };
    switch (cause_) {
    case Cause::damaged: return l10n.archiveFailureDamaged();
    case Cause::nameNotUtf8: return l10n.archiveFailureNameNotUtf8();
    case Cause::unsafeMember: return l10n.projectArchiveUnsafeEntry(arg(0));
    case Cause::unsupportedMember: return l10n.archiveFailureUnsupported(arg(0));
    case Cause::memberTooLarge:
        // The cap travels as decimal text and is turned back into a byte count here.
        return l10n.archiveFailureMemberTooLarge(arg(0), l10n.formats().dataSizeLimit(arg(1).toLongLong()));
    case Cause::tooLarge: return l10n.archiveFailureTooLarge();
    case Cause::readFailed: return l10n.archiveFailureRead(arg(0));
    case Cause::writeFailed: return l10n.archiveFailureWrite(arg(0));
    case Cause::notUtf8: return l10n.archiveFailureNotUtf8(arg(0));
    case Cause::notJson: return l10n.archiveFailureNotJson(arg(0));
    case Cause::wrongShape: return l10n.archiveFailureWrongShape(arg(0));
    case Cause::wrongField: return l10n.archiveFailureField(arg(0));
    case Cause::wrongElement: return l10n.archiveFailureElement(arg(0), arg(1));
    case Cause::memberMissing: return l10n.projectArchiveEntryMissing(arg(0));
    }
    // Reached only when the cause matches none of the cases.
    return l10n.unknownError();
}

}  // namespace quillora
