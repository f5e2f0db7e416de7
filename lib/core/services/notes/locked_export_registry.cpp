/*
 * Keeps a list of file paths in a text file, one path per line. No list is held in memory:
 * remember, forget and purge read the file through files() and write the whole list back through
 * write().
 */
#include "core/services/notes/locked_export_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/storage/platform_directories.h"

namespace quillora {

LockedExportRegistry LockedExportRegistry::system() {
    const QString support = PlatformDirectories::applicationSupport();
    return LockedExportRegistry(support.isEmpty() ? QString() : QDir(support).filePath(QStringLiteral("locked_exports.txt")));
}

QStringList LockedExportRegistry::files() const {
    QFile file(path_);
    // An empty path or an unreadable file gives an empty list, not an error.
    if (path_.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void LockedExportRegistry::write(const QStringList& files) const {
    if (path_.isEmpty()) return;
    if (files.isEmpty()) {
        // An empty list is stored as no file at all.
        QFile::remove(path_);
        return;
    }
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // QSaveFile swaps the new content in at commit(), so a write that breaks off leaves the old
    // list whole.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(files.join(QLatin1Char('\n')).toUtf8() + '\n');
    file.commit();
}

void LockedExportRegistry::remember(const QString& file) const {
    QStringList listed = files();
    if (!listed.contains(file)) listed << file;
    write(listed);
}

void LockedExportRegistry::forget(const QString& file) const {
    QStringList listed = files();
    listed.removeAll(file);
    write(listed);
}

void LockedExportRegistry::discard(const QString& file) const {
    QFile::remove(file);
    // Existence decides, not the result of remove: a file that was already gone is unlisted too.
    if (!QFile::exists(file)) forget(file);
}

void LockedExportRegistry::purge() const {
    QStringList kept;
    for (const QString& file : files())
        if (QFile::exists(file) && !QFile::remove(file)) kept << file;
    write(kept);
}

}  // namespace quillora
