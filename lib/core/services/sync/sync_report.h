#pragma once

#include <QString>
#include <optional>

#include "core/services/sync/sync_failure.h"

namespace quillora {

// The outcome of one sync run. `notApplied` counts backend rows that could not be applied
// (kept and tried again by the next run); they are a warning, not the run's error. It is
// stored with the report but not part of its text form. A failed run has both `error`, the
// English text for the logs and for callers that read it, and `failure`, its cause, from
// which a screen words it in the interface's language.
struct SyncReport {
    int pushed = 0;
    int pulled = 0;
    int deletedRemote = 0;
    int deletedLocal = 0;
    std::optional<QString> error;
    int notApplied = 0;
    std::optional<SyncFailure> failure;

    void fail(SyncFailure cause, const QString& text) {
        failure = cause;
        error = text;
    }

    // "SyncReport(pushed=1, pulled=0, deletedRemote=0, deletedLocal=0, error=null)"
    QString toString() const;
    bool operator==(const SyncReport&) const = default;
};

}  // namespace quillora
