/*
 * Decides whether a file lies in a recordings folder by comparing canonical paths, and deletes it
 * only then.
 */
#include "core/storage/recordings_guard.h"

#include <QFile>
#include <QFileInfo>

#include "core/storage/recordings_folder_names.h"

namespace quillora {

QStringList RecordingsGuard::defaultFolders() { return RecordingsFolderNames::known(); }

RecordingsGuard::RecordingsGuard(Folders folders) : folders_(std::move(folders)) {}

bool RecordingsGuard::contains(const QString& path) const {
    if (path.isEmpty()) return false;
    // Empty when the file does not exist, so a missing file is never inside.
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty()) return false;
    for (const auto& folder : folders_()) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        // An empty root (a folder not yet created) would match every absolute path. The slash
        // keeps "recordings2" from passing as "recordings".
        if (!root.isEmpty() && file.startsWith(root + QLatin1Char('/'))) return true;
    }
    return false;
}

RecordingsGuard::Removal RecordingsGuard::remove(const QString& path) const {
    // A dangling link is "absent" too: there is no recording behind it to delete.
    if (path.isEmpty() || !QFileInfo::exists(path)) return Removal::absent;
    if (!contains(path)) return Removal::outside;
    return QFile::remove(path) ? Removal::removed : Removal::failed;
}

}  // namespace quillora
