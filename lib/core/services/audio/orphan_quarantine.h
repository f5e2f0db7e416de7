#pragma once

#include <QDateTime>
#include <QString>

#include "core/utils/logger.h"

namespace quillora {

// The folder "orphan_quarantine" inside the recordings folder: unreferenced recordings
// are moved there instead of being deleted at once, and deleted for good 30 days after
// their last change.
class OrphanQuarantine {
public:
    static constexpr qint64 retentionSeconds = 30LL * 24 * 3600;
    static QString folderName() { return QStringLiteral("orphan_quarantine"); }

    OrphanQuarantine(const QString& recordingsDirectory, Logger log);

    QString folder() const { return folder_; }
    // Moves `filePath` into the quarantine, under a time-prefixed name when its own name
    // is taken there already. False (the file stays where it was) when that fails.
    bool quarantine(const QString& filePath, const QDateTime& now) const;
    // Deletes the quarantined files last modified `retentionSeconds` or more before `now`;
    // answers how many went. The first failure stops the purge.
    int purge(const QDateTime& now) const;

private:
    QString folder_;
    Logger log_;
};

}  // namespace quillora
