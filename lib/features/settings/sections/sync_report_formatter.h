#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/services/sync/sync_report.h"
#include "l10n/l10n.h"

namespace quillora {

// The sync section's line about the last run and its "5 min ago" times.
class SyncReportFormatter {
public:
    // A moment in the future counts as just now; units are whole (truncated).
    static QString relativeTime(const L10n& l10n, const QDateTime& then, const QDateTime& now);
    // "Last sync failed: …", or "synced 1 min ago · 3 pushed · …", or "Up to date.".
    static QString format(const L10n& l10n, const SyncReport& report, const std::optional<QDateTime>& lastSyncAt,
                          const QDateTime& now);
    // Why a run failed, in the language of `l10n`: chosen by its cause, never by the words
    // of the report's English text.
    static QString failure(const L10n& l10n, const SyncFailure& failure);
    // The rows the run could not apply, counted; empty when there were none.
    static QString warning(const L10n& l10n, const SyncReport& report);
};

}  // namespace quillora
