/*
 * Writes a note's text to a temporary file and shares it, or copies the text and opens a new
 * online document. The system is reached through the functions and paths in Platform, which
 * systemPlatform fills with Qt's own. For a locked note the file's path goes into the registry
 * before writing and is discarded after sharing, whether that worked or failed. What a crash
 * leaves in between is picked up by purgeLeftovers, which has to be given the same registry path
 * as the exports.
 */
#include "core/services/notes/note_exporter.h"

#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <stdexcept>

#include "core/database/file_system_exception.h"
#include "core/helpers/share_utils.h"
#include "core/notes/models/note_title.h"
#include "core/services/notes/locked_export_registry.h"
#include "core/services/notes/note_export_text.h"

namespace quillora {

void NoteExporter::purgeLeftovers(const QString& registryPath) { LockedExportRegistry(registryPath).purge(); }

// The arguments are taken by value because the coroutine outlives the call while the share sheet
// is open. Only "md" in lower case selects Markdown; another extension gets the plain text and
// still ends the file name.
QCoro::Task<QStringList> NoteExporter::exportAsFile(VoiceNote note, QString extension, bool locked, L10n texts) {
    const QString text = extension == QLatin1String("md") ? NoteExportText::generateMarkdown(note, texts)
                                                            : NoteExportText::generatePlainText(note, texts);
    if (platform_.temporaryDirectory.isEmpty()) throw FileSystemException(QStringLiteral("No temporary directory"));
    const QString path = QDir(platform_.temporaryDirectory)
                             .filePath(NoteExportText::fileName(note, extension, platform_.nowMilliseconds()));
    // Listed before the first byte is written, so a crash at any point leaves nothing behind.
    const LockedExportRegistry registry(platform_.registryPath);
    if (locked) registry.remember(path);
    // The failure is kept and thrown again further down, so that the registry entry is discarded
    // on the failing path as well as on the good one.
    std::exception_ptr failure;
    QStringList saved;
    try {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw FileSystemException(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString());
        const QByteArray bytes = text.toUtf8();
        // QFile buffers its writes, so a full disk may show only at the flush; a short write
        // counts as a failure too.
        if (file.write(bytes) != bytes.size() || !file.flush())
            throw FileSystemException(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString());
        // Closed before sharing, so the receiver finds the whole file and no handle of ours on it.
        file.close();
        auto sharing = platform_.shareFile(path, NoteTitle::shown(texts, note));
        saved = co_await sharing;
    } catch (...) {
        failure = std::current_exception();
    }
    // Comes after the share sheet has ended, as the file must exist until then. An unlocked note's
    // file is left in the temporary folder.
    if (locked) registry.discard(path);
    if (failure) std::rethrow_exception(failure);
    co_return saved;
}

// The text is copied first, so it is ready to paste when the document opens, and it stays on the
// clipboard when the answer is cannotOpen.
NoteExporter::DocsOutcome NoteExporter::exportToDocs(const VoiceNote& note, const L10n& texts) {
    platform_.copyText(NoteExportText::generatePlainText(note, texts));
    return platform_.openUrl(platform_.newDocumentUrl) ? DocsOutcome::opened : DocsOutcome::cannotOpen;
}

// Leaves newDocumentUrl at its default. Without a clipboard copyText does nothing and reports
// nothing.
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
