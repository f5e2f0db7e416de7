#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace quillora {

// The one gate every deletion of a recording goes through. A note's audio path comes from
// the database, which a restore or a sync can fill with any path, so a file is deleted only
// when it resolves (after "..", and symbolic links of the file and of the folders) to a
// place inside one of the recordings folders.
class RecordingsGuard {
public:
    using Folders = std::function<QStringList()>;
    enum class Removal { absent, outside, removed, failed };

    // The folders the application writes recordings to.
    static QStringList defaultFolders();

    explicit RecordingsGuard(Folders folders = defaultFolders);

    bool contains(const QString& path) const;
    // Deletes `path` only when it is inside; says what happened so that callers can log it.
    Removal remove(const QString& path) const;

private:
    Folders folders_;
};

}  // namespace quillora
