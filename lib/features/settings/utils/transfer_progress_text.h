#pragma once

#include <QString>

#include "core/services/backup/transfer_progress.h"

namespace quillora {

// The figures under the data-transfer progress bar, in the user's language: the share
// done ("42 %" in German, "42%" in English) and the amount ("12,3 MB / 40,0 MB",
// "3 / 12"). The share is rounded down, so 100 % means the work is finished.
class TransferProgressText {
public:
    // Empty without a total.
    static QString percent(const TransferProgress& progress, const QString& language);
    // Without a total only the bytes received so far; nothing for items, or before
    // anything was counted.
    static QString amount(const TransferProgress& progress, const QString& language);
};

}  // namespace quillora
