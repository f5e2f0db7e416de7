#include "core/services/files/documents_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace quillora {

QString DocumentsFolder::path() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A dialog asked to open in a missing folder opens in the working folder instead.
    if (!documents.isEmpty() && QDir().mkpath(documents)) return documents;
    return QDir::homePath();
}

}  // namespace quillora
