#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

#include "core/storage/platform_directories.h"

namespace quillora {

// The folders recordings are kept in. New ones go to "recordings" below application
// support (below documents when that is not writable); older versions wrote to
// "quillora_recordings" below documents. Stored notes name files in all of them.
struct RecordingsFolderNames {
    static inline const QString current = QStringLiteral("recordings");
    static inline const QString legacy = QStringLiteral("quillora_recordings");

    // Every folder a recording of this application can lie in; not the documents folder
    // itself, whose other files are the user's.
    static QStringList known() {
        QStringList folders;
        if (const QString support = PlatformDirectories::applicationSupport(); !support.isEmpty())
            folders << QDir(support).filePath(current);
        if (const QString documents = PlatformDirectories::documents(); !documents.isEmpty())
            folders << QDir(documents).filePath(current) << QDir(documents).filePath(legacy);
        return folders;
    }
};

}  // namespace quillora
