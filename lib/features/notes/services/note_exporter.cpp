/*
 * Exports a note either as a temporary file handed to sharing or as clipboard text next to a
 * freshly opened document page. Clock, clipboard, sharing, URLs and paths are reached through the
 * Platform members, which systemPlatform fills with the Qt-backed versions. For a locked note the
 * file's path is entered in the registry before writing and discarded once sharing has ended,
 * while purgeLeftovers clears what an interrupted run left listed.
 */
#include "features/notes/services/note_exporter.h"

#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <stdexcept>

#include "core/helpers/share_utils.h"
#include "features/notes/services/locked_export_registry.h"
#include "features/notes/services/note_export_text.h"

namespace quillora {

void NoteExporter::purgeLeftovers(const QString& registryPath) { LockedExportRegistry(registryPath).purge(); }

// Note and extension are taken by value because the coroutine may suspend while sharing, and
// references could outlive the caller's objects. Only the exact extension "md" selects Markdown;
// another one gets plain text but still appears in the file name.
QCoro::Task<QStringList> NoteExporter::exportAsFile(VoiceNote note, QString extension, bool locked) {
    const QString text = extension == QLatin1String("md") ? NoteExportText::generateMarkdown(note)
                                                            : NoteExportText::generatePlainText(note);
    // An empty directory would make the path relative, putting the file in the working directory.
    if (platform_.temporaryDirectory.isEmpty()) throw std::runtime_error("No temporary directory");
    const QString path = QDir(platform_.temporaryDirectory)
                             .filePath(NoteExportText::fileName(note, extension, platform_.nowMilliseconds()));
    // Listed before the first byte is written, so a crash at any point leaves nothing behind.
    const LockedExportRegistry registry(platform_.registryPath);
    if (locked) registry.remember(path);
    // Holds the error until the registry entry is discarded, so a failed write or share cleans up
    // just as a successful one does.
    std::exception_ptr failure;
    QStringList saved;
    try {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(file.errorString().toStdString());
        const QByteArray bytes = text.toUtf8();
        // QFile buffers writes, so a full disk may show only at the flush.
        if (file.write(bytes) != bytes.size() || !file.flush())
            throw std::runtime_error(file.errorString().toStdString());
        file.close();
        auto sharing = platform_.shareFile(path, note.displayTitle());
        saved = co_await sharing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (locked) registry.discard(path);
    if (failure) std::rethrow_exception(failure);
    co_return saved;
}

NoteExporter::DocsOutcome NoteExporter::exportToDocs(const VoiceNote& note) {
    // Copied first, so the text is ready to paste even when the page cannot be opened.
    platform_.copyText(NoteExportText::generatePlainText(note));
    return platform_.openUrl(platform_.newDocumentUrl) ? DocsOutcome::opened : DocsOutcome::cannotOpen;
}

NoteExporter::Platform NoteExporter::systemPlatform() {
    Platform platform;
    platform.shareFile = [](QString path, QString subject) { return ShareUtils::shareFile(path, subject); };
    platform.copyText = [](const QString& text) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
    };
    platform.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    platform.nowMilliseconds = [] { return QDateTime::currentMSecsSinceEpoch(); };
    platform.temporaryDirectory = QDir::tempPath();
    platform.registryPath = LockedExportRegistry::system().path();
    return platform;
}

}  // namespace quillora
