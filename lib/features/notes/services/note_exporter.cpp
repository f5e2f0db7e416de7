#include "features/notes/services/note_exporter.h"

#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <stdexcept>

#include "core/helpers/share_utils.h"
#include "core/storage/platform_directories.h"
#include "features/notes/services/note_export_text.h"

namespace quillora {

namespace {

QStringList readRegistry(const QString& registryPath) {
    QFile file(registryPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void writeRegistry(const QString& registryPath, const QStringList& paths) {
    if (paths.isEmpty()) {
        QFile::remove(registryPath);
        return;
    }
    QSaveFile file(registryPath);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(paths.join(QLatin1Char('\n')).toUtf8() + '\n');
    file.commit();
}

}  // namespace

void NoteExporter::remember(const QString& path) const {
    if (platform_.registryPath.isEmpty()) return;
    QStringList paths = readRegistry(platform_.registryPath);
    if (!paths.contains(path)) paths << path;
    writeRegistry(platform_.registryPath, paths);
}

void NoteExporter::forget(const QString& path) const {
    if (platform_.registryPath.isEmpty()) return;
    QStringList paths = readRegistry(platform_.registryPath);
    paths.removeAll(path);
    writeRegistry(platform_.registryPath, paths);
}

void NoteExporter::purgeLeftovers(const QString& registryPath) {
    QStringList kept;
    for (const QString& path : readRegistry(registryPath))
        if (QFile::exists(path) && !QFile::remove(path)) kept << path;
    writeRegistry(registryPath, kept);
}

QCoro::Task<QString> NoteExporter::exportAsFile(VoiceNote note, QString extension, bool locked) {
    const QString text = extension == QLatin1String("md") ? NoteExportText::generateMarkdown(note)
                                                            : NoteExportText::generatePlainText(note);
    if (platform_.temporaryDirectory.isEmpty()) throw std::runtime_error("No temporary directory");
    const QString path = QDir(platform_.temporaryDirectory)
                             .filePath(NoteExportText::fileName(note, extension, platform_.nowMilliseconds()));
    // Listed before the first byte is written, so a crash at any point leaves nothing behind.
    if (locked) remember(path);
    std::exception_ptr failure;
    try {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(file.errorString().toStdString());
        const QByteArray bytes = text.toUtf8();
        if (file.write(bytes) != bytes.size() || !file.flush())
            throw std::runtime_error(file.errorString().toStdString());
        file.close();
        auto sharing = platform_.shareFile(path, note.displayTitle());
        co_await sharing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (locked) {
        QFile::remove(path);
        if (!QFile::exists(path)) forget(path);
    }
    if (failure) std::rethrow_exception(failure);
    co_return path;
}

NoteExporter::DocsOutcome NoteExporter::exportToDocs(const VoiceNote& note) {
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
    const QString support = PlatformDirectories::applicationSupport();
    if (!support.isEmpty()) platform.registryPath = QDir(support).filePath(QStringLiteral("locked_exports.txt"));
    return platform;
}

}  // namespace quillora
