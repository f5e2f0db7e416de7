#pragma once

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/storage/platform_directories.h"

namespace quillora::test {

// Private application-support and documents folders for one test, with helpers that make
// files of a given size and age. The recordings folder is support/recordings.
class RecordingsSandbox {
public:
    RecordingsSandbox() {
        PlatformDirectories::overrideApplicationSupport(root.filePath(QStringLiteral("support")));
        PlatformDirectories::overrideDocuments(root.filePath(QStringLiteral("docs")));
        QDir().mkpath(recordings());
        QDir().mkpath(documents());
    }
    ~RecordingsSandbox() {
        PlatformDirectories::overrideApplicationSupport({});
        PlatformDirectories::overrideDocuments({});
    }

    QString recordings() const { return root.filePath(QStringLiteral("support/recordings")); }
    QString documents() const { return root.filePath(QStringLiteral("docs")); }
    QString quarantine() const { return QDir(recordings()).filePath(QStringLiteral("orphan_quarantine")); }
    QString inRecordings(const QString& name) const { return QDir(recordings()).filePath(name); }
    QString inQuarantine(const QString& name) const { return QDir(quarantine()).filePath(name); }

    // Writes `size` bytes at `path` and sets its modification time `ageSeconds` before `now`.
    QString makeFile(const QString& path, qint64 ageSeconds = 0, int size = 1000) const {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(size, 'a'));
        file.flush();  // a later flush would set the time again
        file.setFileTime(now.addSecs(-ageSeconds), QFileDevice::FileModificationTime);
        file.close();
        return path;
    }

    // The fixed "current" time of the test.
    const QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
    QTemporaryDir root;
};

}  // namespace quillora::test
