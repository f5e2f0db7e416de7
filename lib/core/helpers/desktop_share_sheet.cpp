#include "core/helpers/desktop_share_sheet.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

#include "core/helpers/share_exception.h"
#include "core/services/files/documents_folder.h"
#include "core/services/files/save_file_dialog.h"

namespace quillora {

namespace {
QClipboard& clipboard() {
    QClipboard* board = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                                      : nullptr;
    if (!board) throw ShareException(ShareFailure::clipboardUnavailable);
    return *board;
}

[[noreturn]] void failSaving(const QString& target, const QString& reason) {
    throw ShareException::notSaved(target, reason);
}

// Copied beside the target first and then renamed over it, so a failed copy neither leaves
// half a file nor loses the one the user chose to replace.
void copyOver(const QString& source, const QString& target) {
    // The file itself chosen as its own copy: there is nothing to write.
    if (QFileInfo::exists(target) && QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return;
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    QFile input(source);
    if (!input.copy(partial)) {
        QFile::remove(partial);
        failSaving(target, input.errorString());
    }
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(partial);
        failSaving(target, QStringLiteral("the file could not be replaced"));
    }
}
}  // namespace

QCoro::Task<void> DesktopShareSheet::shareText(QString text, QString subject) {
    Q_UNUSED(subject);
    clipboard().setText(text);
    co_return;
}

QCoro::Task<QStringList> DesktopShareSheet::shareFiles(QStringList paths, QString subject) {
    Q_UNUSED(subject);
    QStringList saved;
    const QString folder = DocumentsFolder::path();
    for (const QString& path : paths) {
        auto asking = dialog_.askSavePath(folder, QFileInfo(path).fileName());
        const std::optional<QString> target = co_await asking;
        if (!target) break;
        copyOver(path, *target);
        saved.append(*target);
    }
    co_return saved;
}

}  // namespace quillora
