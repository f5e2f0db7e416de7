#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/storage/existing_audio_resolution.h"

namespace quillora {

// Where the application writes its own files (recordings, crash log): the first of the
// application-support and documents directories in which a file can really be created
// and deleted. Also finds a note's audio file when its stored path no longer leads to it.
// Nothing is cached: every call checks the directories again.
class AppStorageDirectoryResolver {
public:
    // The shared instance.
    static AppStorageDirectoryResolver& instance();

    // The writable "recordings" directory; throws StorageDirectoryError when there is none.
    QCoro::Task<QString> audioDirectory() const;
    // The writable "logs" directory; throws StorageDirectoryError when there is none.
    QCoro::Task<QString> crashLogDirectory() const;
    // Looks for the stored path's file name in its own folder, the current recordings
    // folder and the older recording folders.
    QCoro::Task<ExistingAudioResolution> resolveExistingAudio(const QString& storedPath) const;

    // The blocking forms of the above, for worker threads.
    QString resolveWritableDirectorySync(const QString& name) const;
    ExistingAudioResolution resolveExistingAudioSync(const QString& storedPath) const;

private:
    struct FolderSearch {
        std::optional<QString> file;
        bool incomplete = false;
    };

    static void _ensureWritable(const QString& directory);
    static FolderSearch _findFile(const QString& folder, const QString& name);
};

}  // namespace quillora
