#pragma once

#include <QString>

namespace quillora {

// Unpacks a BZip2-compressed TAR archive: first to "<archive>.tar" beside it, then the
// entries below a target folder. Only folders and regular files are written; links and
// entries whose path would leave the target folder are refused.
class ParakeetArchiveExtractor {
public:
    // Runs on the caller's thread (the service puts it on a worker). Throws
    // ParakeetException. The ".tar" file is deleted however it ends.
    static void extract(const QString& archivePath, const QString& targetDir);

    // The path below `targetDir` for an entry name, or empty when the name is absolute or
    // climbs out with "..".
    static QString safeTargetPath(const QString& targetDir, const QString& entryName);
};

}  // namespace quillora
