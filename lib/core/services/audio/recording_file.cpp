/*
 * Judges a recording by its size on disk alone and deletes it together with its raw capture.
 */
#include "core/services/audio/recording_file.h"

#include <QFile>
#include <QFileInfo>

namespace quillora {

bool RecordingFile::holdsAudio(const std::optional<QString>& path) {
    if (!path || path->isEmpty()) return false;
    const QFileInfo file(*path);
    return file.exists() && file.size() > emptyBytes;
}

bool RecordingFile::discard(const QString& path) {
    if (path.isEmpty()) return true;
    bool gone = true;
    // A failed removal does not end the loop, so the other file is still tried.
    for (const QString& file : {path, path + QStringLiteral(".pcm")})
        if (QFileInfo::exists(file) && !QFile::remove(file)) gone = false;
    return gone;
}

}  // namespace quillora
