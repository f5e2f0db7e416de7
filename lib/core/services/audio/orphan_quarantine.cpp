/*
 * Moves recordings into a quarantine folder and later deletes those whose retention has run out.
 * The two halves share only the folder and the files' modification times: quarantine() preserves
 * that time when it has to copy, and purge() reads it to decide. Failures are logged and answered
 * through the return value.
 */
#include "core/services/audio/orphan_quarantine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillora {

OrphanQuarantine::OrphanQuarantine(const QString& recordingsDirectory, Logger log)
    : folder_(QDir(recordingsDirectory).filePath(folderName())), log_(std::move(log)) {}

bool OrphanQuarantine::quarantine(const QString& filePath, const QDateTime& now) const {
    const QString name = QFileInfo(filePath).fileName();
    if (!QDir().mkpath(folder_)) {
        log_.warning(QStringLiteral("Cannot create the quarantine folder: ") + folder_);
        return false;
    }
    QString target = QDir(folder_).filePath(name);
    if (QFileInfo::exists(target)) {
        // Milliseconds times 1000: for 1700000000000 ms a second "a.m4a" becomes
        // "1700000000000000_a.m4a".
        const qint64 micros = now.toMSecsSinceEpoch() * 1000;
        target = QDir(folder_).filePath(QString::number(micros) + QLatin1Char('_') + name);
    }
    // Two files of one name within the same millisecond would get the same prefix; nothing already
    // quarantined is overwritten.
    if (QFileInfo::exists(target)) {
        log_.warning(QStringLiteral("Quarantine name taken, file left in place: ") + filePath);
        return false;
    }
    if (QFile::rename(filePath, target)) return true;
    // A rename across file systems fails; a copy keeps the contents, and the original
    // goes only once the copy is complete.
    if (!QFile::copy(filePath, target)) {
        QFile::remove(target);
        log_.warning(QStringLiteral("Cannot quarantine ") + filePath);
        return false;
    }
    // The purge counts from the last change, so the copy keeps the original's time.
    QFile copy(target);
    // ReadWrite keeps the contents, where WriteOnly alone would truncate the copy.
    if (copy.open(QIODevice::ReadWrite))
        copy.setFileTime(QFileInfo(filePath).lastModified(), QFileDevice::FileModificationTime);
    copy.close();
    if (!QFile::remove(filePath)) {
        // Takes the copy back, so that a failure leaves the recording in one place only.
        QFile::remove(target);
        log_.warning(QStringLiteral("Cannot remove the quarantined original ") + filePath);
        return false;
    }
    return true;
}

int OrphanQuarantine::purge(const QDateTime& now) const {
    const QDir dir(folder_);
    if (!dir.exists()) return 0;
    const QDateTime limit = now.addSecs(-retentionSeconds);
    int purged = 0;
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // The limit itself is included: a purge on 31 January at 12:00 deletes a file last changed
        // on 1 January at 12:00, but not one changed a second later.
        if (file.lastModified() > limit) continue;
        if (!QFile::remove(file.absoluteFilePath())) {
            log_.warning(QStringLiteral("Purge stopped: cannot delete ") + file.absoluteFilePath());
            break;
        }
        ++purged;
    }
    return purged;
}

}  // namespace quillora
