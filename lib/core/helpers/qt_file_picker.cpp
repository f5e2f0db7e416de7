/*
 * Turns the extensions into one name filter and shows a modal dialog; the call blocks until the
 * user decides, so the coroutine never suspends.
 */
#include "core/helpers/qt_file_picker.h"

#include <QFileDialog>

#include "core/services/files/documents_folder.h"

namespace quillora {

QCoro::Task<std::optional<QString>> QtFilePicker::pickFile(QStringList extensions) {
    QString filter;
    if (!extensions.isEmpty()) {
        QStringList patterns;
        // "wav" and "mp3" become "*.wav *.mp3", a single filter matching either.
        for (const QString& extension : extensions) patterns << QStringLiteral("*.") + extension;
        filter = patterns.join(QLatin1Char(' '));
    }
    const QString chosen = QFileDialog::getOpenFileName(nullptr, QString(), DocumentsFolder::path(), filter);
    if (chosen.isEmpty()) co_return std::nullopt;
    co_return chosen;
}

}  // namespace quillora
