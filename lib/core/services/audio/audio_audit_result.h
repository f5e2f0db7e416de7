#pragma once

#include <QList>
#include <QString>

#include "core/utils/string_formatter_util.h"

namespace quillora {

// An unreferenced recording found old enough to quarantine.
struct OrphanFileInfo {
    QString path;
    qint64 sizeBytes = 0;
};

// A note whose audio file was found nowhere; its audio path is cleared.
struct MissingAudioInfo {
    QString noteId;
    QString audioPath;
};

// What one audit did: the orphans it found, how many notes it re-linked or cleared and
// how many orphans it moved into the quarantine.
struct AudioAuditResult {
    QList<OrphanFileInfo> orphans;
    int fixedNotes = 0;
    int deletedOrphans = 0;

    qint64 totalOrphanBytes() const {
        qint64 total = 0;
        for (const auto& orphan : orphans) total += orphan.sizeBytes;
        return total;
    }
    QString formattedOrphanSize() const { return StringFormatterUtil::formatBytes(totalOrphanBytes()); }
};

}  // namespace quillora
