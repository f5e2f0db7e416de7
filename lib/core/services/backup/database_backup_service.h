#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

#include "core/services/backup/transfer_progress.h"

namespace quillora {

class AppDatabase;

// The whole store as one file: a backup for the share sheet, and a restore that puts a
// backup in place of the live database file. A restore checks the new file whole
// before anything is replaced, keeps this device's machine-bound settings rows in place of
// the backup's (DeviceSettingsCarryOver), keeps the current data as
// "quillora_backup_before_import.db" beside the database, and leaves the database closed:
// the application must restart.
// Failures raise DatabaseBackupException. Both report their progress in bytes: a backup
// the pages copied; a restore the backup copied aside, then checked, then the current
// data copied beside (the check counts whole when it has passed).
class DatabaseBackupService {
public:
    struct Options {
        // Where backups are written (for the share sheet). Default: the system's.
        std::function<QString()> temporaryDirectory;
        std::function<QDateTime()> clock;
    };

    explicit DatabaseBackupService(AppDatabase& db, Options options = {});

    // "quillora_backup_" + local ISO time with "-" for ":" and no fraction + ".db".
    static QString backupFileName(const QDateTime& time);
    // The time stamp inside that name (2026-12-14T09-05-07).
    static QString timeStamp(const QDateTime& time);
    static QString preImportFileName() { return QStringLiteral("quillora_backup_before_import.db"); }

    // The file of the open database; databaseNotFound when there is none.
    QCoro::Task<QString> databaseFile();
    // Writes a consistent copy of the database to the temporary folder; answers its path.
    QCoro::Task<QString> exportDatabase(TransferProgressCallback progress = {});
    // Replaces the database with the backup at `path` (left as it is).
    QCoro::Task<void> restoreFrom(QString path, TransferProgressCallback progress = {});

private:
    QCoro::Task<void> _replaceDatabaseFile(QString stagedFile, QString databasePath);

    AppDatabase& db_;
    Options options_;
};

}  // namespace quillora
