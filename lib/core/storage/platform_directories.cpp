/*
 * Supplies the base directories, preferring an override to the location Qt reports. The overrides
 * are process-wide and share one mutex, held only while a string is copied or replaced, so worker
 * threads can ask while another thread sets one.
 */
#include "core/storage/platform_directories.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace quillora {

namespace {
QMutex g_mutex;
QString g_support;
QString g_documents;
}  // namespace

QString PlatformDirectories::applicationSupport() {
    {
        QMutexLocker lock(&g_mutex);
        if (!g_support.isEmpty()) return g_support;
    }
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Passed on as empty, because appending the folder name would give a relative path that
    // callers could not tell from a real one.
    if (base.isEmpty()) return {};
    return QDir(base).filePath(QStringLiteral("com.quillora.app"));
}

QString PlatformDirectories::documents() {
    {
        QMutexLocker lock(&g_mutex);
        if (!g_documents.isEmpty()) return g_documents;
    }
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString PlatformDirectories::temporary() { return QDir::tempPath(); }

void PlatformDirectories::overrideApplicationSupport(const QString& path) {
    QMutexLocker lock(&g_mutex);
    g_support = path;
}

void PlatformDirectories::overrideDocuments(const QString& path) {
    QMutexLocker lock(&g_mutex);
    g_documents = path;
}

}  // namespace quillora
