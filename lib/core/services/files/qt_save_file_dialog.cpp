/*
 * Waits in Qt's modal save dialog and turns its empty answer, a cancel, into no path for the
 * awaiting caller.
 */
#include "core/services/files/qt_save_file_dialog.h"

#include <QDir>
#include <QFileDialog>

namespace quillora {

QCoro::Task<std::optional<QString>> QtSaveFileDialog::askSavePath(QString folder, QString fileName) {
    const QString chosen = QFileDialog::getSaveFileName(nullptr, QString(), QDir(folder).filePath(fileName));
    if (chosen.isEmpty()) co_return std::nullopt;
    co_return chosen;
}

}  // namespace quillora
