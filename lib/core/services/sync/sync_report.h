#pragma once

#include <QString>
#include <optional>

namespace quillora {

// The outcome of one sync run. `notApplied` counts backend rows that could not be applied
// (kept and tried again by the next run); they are a warning, not the run's error. It is
// stored with the report but not part of its text form.
struct SyncReport {
    int pushed = 0;
    int pulled = 0;
    int deletedRemote = 0;
    int deletedLocal = 0;
    std::optional<QString> error;
    int notApplied = 0;

    // "SyncReport(pushed=1, pulled=0, deletedRemote=0, deletedLocal=0, error=null)"
    QString toString() const;
    bool operator==(const SyncReport&) const = default;
};

}  // namespace quillora
