/*
 * Picks the user's sentence by cause alone, filling it from the positional strings the thrower
 * supplied; the English message plays no part.
 */
#include "core/services/backup/database_backup_exception.h"

#include "l10n/l10n.h"

namespace quillora {

QString DatabaseBackupException::text(const L10n& l10n) const {
    // value() gives an empty string for an index past the end, so a cause thrown without its
    // arguments still yields a sentence.
    const auto arg = [this](qsizetype i) { return arguments_.value(i); };
    switch (cause_) {
    case Cause::databaseNotFound: return l10n.databaseNotFound();
    case Cause::copyFailed: return l10n.backupFailureCopy();
    case Cause::notDatabase: return l10n.backupFailureNotDatabase();
    case Cause::damaged: return l10n.backupFailureDamaged();
    case Cause::newerVersion: return l10n.backupFailureNewerVersion(arg(0));
    case Cause::unreadable: return l10n.backupFailureUnreadable();
    case Cause::notUpgradable: return l10n.backupFailureNotUpgradable();
    case Cause::incomplete: return l10n.backupFailureIncomplete(arg(0));
    case Cause::replaceFailed: return l10n.backupFailureReplace();
    case Cause::deviceSettingsLost: return l10n.backupFailureDeviceSettings();
    case Cause::cancelled: return l10n.downloadFailureCancelled();
    case Cause::insecureAddress: return l10n.downloadFailureInsecureAddress();
    case Cause::insecureRedirect: return l10n.downloadFailureInsecureRedirect();
    // The limit travels as decimal digits, such as "2147483648", and becomes a number again so
    // that the language's own formats can render it; text that is no number would count as 0.
    case Cause::tooLarge: return l10n.downloadFailureTooLarge(l10n.formats().dataSizeLimit(arg(0).toLongLong()));
    case Cause::saveFailed: return l10n.downloadFailureSave();
    case Cause::timedOut: return l10n.downloadFailureTimeout(arg(0));
    case Cause::connectionFailed: return l10n.downloadFailureNetwork();
    case Cause::downloadIncomplete: return l10n.downloadFailureIncomplete(arg(0), arg(1));
    }
    // Reached only by a value outside the enumeration.
    return l10n.unknownError();
}

}  // namespace quillora
