#pragma once

#include <QString>
#include <optional>

namespace quillora {

// The outcome of one sync run. `skipped` counts backend rows that could not be read and
// were left alone; it is not part of the stored report or its text form.
struct SyncReport {
    int pushed = 0;
    int pulled = 0;
    int deletedRemote = 0;
    int deletedLocal = 0;
    std::optional<QString> error;
    int skipped = 0;

    // "SyncReport(pushed=1, pulled=0, deletedRemote=0, deletedLocal=0, error=null)"
    QString toString() const;
    bool operator==(const SyncReport&) const = default;
};

}  // namespace quillora
