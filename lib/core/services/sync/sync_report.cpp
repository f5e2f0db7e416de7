/*
 * Builds the report's one-line log text; an unset error prints as null, and notApplied and failure
 * stay out.
 */
#include "core/services/sync/sync_report.h"

namespace quillora {

QString SyncReport::toString() const {
    return QStringLiteral("SyncReport(pushed=%1, pulled=%2, deletedRemote=%3, deletedLocal=%4, error=%5)")
        .arg(pushed)
        .arg(pulled)
        .arg(deletedRemote)
        .arg(deletedLocal)
        .arg(error ? *error : QStringLiteral("null"));
}

}  // namespace quillora
