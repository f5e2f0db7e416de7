/*
 * Turns sync results into one-line texts for the settings section, picking each sentence from the
 * `L10n` it is given. A finished run is built from an age and its non-zero counts, while a failed
 * one is worded from its cause, which can also be asked for separately. It holds no state, so the
 * same arguments give the same text in the same language.
 */
#include "features/settings/sections/sync_report_formatter.h"

#include <QStringList>

namespace quillora {

QString SyncReportFormatter::relativeTime(const L10n& l10n, const QDateTime& then, const QDateTime& now) {
    // `secsTo` gives 0 when either time is invalid, so that case also reads as just now.
    const qint64 seconds = then.secsTo(now);
    if (seconds < 60) return l10n.syncRelativeJustNow();
    if (seconds < 3600) return l10n.syncRelativeMinutes(seconds / 60);
    // Days are tested before the hours fallback: 86399 seconds gives 23 hours, 86400 gives 1 day
    // and 180000 gives 2 days.
    if (seconds >= 24 * 3600) return l10n.syncRelativeDays(seconds / (24 * 3600));
    return l10n.syncRelativeHours(seconds / 3600);
}

QString SyncReportFormatter::format(const L10n& l10n, const SyncReport& report, const std::optional<QDateTime>& lastSyncAt,
                                    const QDateTime& now) {
    // A failed run shows no counts or age. An error without details is worded from a default
    // `SyncFailure`.
    if (report.error) return l10n.syncReportFailed(failure(l10n, report.failure.value_or(SyncFailure{})));
    QStringList parts;
    if (lastSyncAt) parts << l10n.syncReportSyncedAgo(relativeTime(l10n, *lastSyncAt, now));
    if (report.pushed > 0) parts << l10n.syncReportPushed(report.pushed);
    if (report.pulled > 0) parts << l10n.syncReportPulled(report.pulled);
    if (report.deletedRemote > 0) parts << l10n.syncReportDeletesSent(report.deletedRemote);
    if (report.deletedLocal > 0) parts << l10n.syncReportDeletedHere(report.deletedLocal);
    // Reached only with no sync time and no count above zero.
    if (parts.isEmpty()) return l10n.syncReportUpToDate();
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString SyncReportFormatter::failure(const L10n& l10n, const SyncFailure& failure) {
    using Cause = SyncFailure::Cause;
    switch (failure.cause) {
    case Cause::notSignedIn: return l10n.syncAccountSignedOutTitle();
    case Cause::keyUnavailable: return l10n.syncFailureKeyUnavailable();
    case Cause::deviceDeactivated: return l10n.syncFailureDeviceDeactivated();
    case Cause::backendNotConfigured: return l10n.loginCloudNotConfigured();
    case Cause::network: return l10n.llmErrorNetwork();
    case Cause::sessionRefused: return l10n.errorSessionRefused();
    case Cause::backendStatus:
        // Without a positive status there is no number to show, so the general server text is
        // used.
        return failure.status > 0 ? l10n.syncFailureServerStatus(failure.status) : l10n.llmErrorServer();
    case Cause::backendAnswer: return l10n.errorServerAnswer();
    case Cause::database: return l10n.errorDatabase();
    case Cause::other: break;
    }
    return l10n.unknownError();
}

QString SyncReportFormatter::warning(const L10n& l10n, const SyncReport& report) {
    return report.notApplied > 0 ? l10n.syncReportNotApplied(report.notApplied) : QString();
}

}  // namespace quillora
