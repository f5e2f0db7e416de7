#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillora {

// One slice of the all-notes list ("pinned, then newest"), read so that only the rows
// shown are read: the pinned notes come whole, the others page by page along the
// recording-time index, each page after the last row of the one before.
struct ActiveNotesPage {
    // Notes of these projects are left out (notes without a project are always in).
    QStringList excludedProjectIds;
    // Notes of locked projects are left out too, as the store has them at the time of reading.
    bool excludeLockedProjects = false;
    // The pinned notes (all of them) instead of a page of the others.
    bool pinned = false;
    // The last row of the previous page; none for the first page.
    std::optional<QDateTime> afterRecordedAt;
    QString afterId;
    int limit = 100;
};

}  // namespace quillora
