/*
 * Exports the live database to a single file and swaps a backup in for it. Queries on the open
 * database go through db_.run, while the candidate is copied, checked and adjusted on a worker
 * thread. A restore keeps a fixed order: stage the candidate beside the live file, copy the
 * current data aside, close the database, remove its log files, sync, rename. Up to the closing, a
 * failed restore has only read from the live database. Each operation has one reporter, whose
 * finish() is reached only on success.
 */
#include "core/services/backup/database_backup_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>
#include <filesystem>
#include <qcoro/qcorofuture.h>
#include <sqlite3.h>
#include <unistd.h>

#include "core/database/app_database.h"
#include "core/services/backup/database_backup_exception.h"
#include "core/services/backup/device_settings_carry_over.h"
#include "core/services/backup/sqlite_backup_copy.h"
#include "core/services/backup/sqlite_file_check.h"
#include "core/services/backup/transfer_progress_reporter.h"
#include "core/services/export/archive_error_text.h"
#include "core/utils/logger.h"

namespace quillora {

namespace {

using Reason = DatabaseBackupException::Reason;
using Cause = DatabaseBackupException::Cause;

using Progress = std::function<void(qint64 done, qint64 total)>;

[[noreturn]] void copyFailed(const QString& why) {
    throw DatabaseBackupException(Reason::failed, Cause::copyFailed, QStringLiteral("Cannot copy the backup: %1").arg(why));
}

// In stretches, so that the progress moves while a large backup is copied.
void copyReporting(const QString& from, const QString& to, qint64 size, const Progress& progress) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) copyFailed(source.errorString());
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)) copyFailed(target.errorString());
    // One buffer of 1 MiB serves every round; it can start uninitialized because only the bytes
    // just read are written out.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const qint64 read = source.read(chunk.data(), chunk.size());
        if (read < 0) copyFailed(source.errorString());
        if (read == 0) break;
        if (target.write(chunk.constData(), read) != read) copyFailed(target.errorString());
        copied += read;
        progress(copied, size);
    }
    // QFile buffers its writes, so a full disk may show only here; left to the destructor, that
    // error would be lost and a short copy would pass as whole.
    if (!target.flush()) copyFailed(target.errorString());
}

// Copies the candidate into a private file, checks it there and puts this device's
// machine-bound rows into it; on a worker. The error travels back as a value: futures
// would wrap the exception's type away. Progress counts the candidate's bytes twice,
// copied and then checked, of `total`.
std::exception_ptr stageCandidate(QString candidate, QString staged, qint64 total, Progress progress,
                                  QMap<QString, QString> deviceRows) {
    // The order matters: the check must pass before the device's rows are written, and both work
    // on the copy, so the user's own file is never changed.
    try {
        QFile::remove(staged);
        const qint64 size = QFileInfo(candidate).size();
        // The copy's own total is dropped for the overall one. With a candidate of 10 bytes and a
        // live database of 30, the total is 50: copying ends at 10 and the passed check jumps to
        // 20.
        copyReporting(candidate, staged, size, [&](qint64 done, qint64) { progress(done, total); });
        SqliteFileCheck::verifyRestorable(staged);
        DeviceSettingsCarryOver::apply(staged, deviceRows);
        progress(2 * size, total);
        return nullptr;
    } catch (...) {
        // Whatever failed, the staged file goes before the error is handed back, so the caller has
        // nothing to clean up.
        QFile::remove(staged);
        return std::current_exception();
    }
}

// ReadWrite opens the file without truncating it, and fsync then waits until its contents have
// reached the disk.
bool syncToDisk(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && ::fsync(file.handle()) == 0;
}

// A database without a file has a null or empty name here; both come out as an empty path, which
// databaseFile() reports as not found.
QString openFileOf(const SqlConnection& c) {
    const char* file = sqlite3_db_filename(c.handle(), "main");
    return file ? QString::fromUtf8(file) : QString();
}

// g++ 12 mishandles closures and literals inside a co_await expression: the work is
// made outside it.
std::function<void(const SqlConnection&)> copyTo(QString target, Progress progress = {}) {
    return [target, progress](const SqlConnection& c) { SqliteBackupCopy::copy(c.handle(), target, progress); };
}

qint64 databaseBytesOf(const SqlConnection& c) { return SqliteBackupCopy::databaseBytes(c.handle()); }

}  // namespace

DatabaseBackupService::DatabaseBackupService(AppDatabase& db, Options options) : db_(db), options_(std::move(options)) {}

QString DatabaseBackupService::timeStamp(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss"));
}

QString DatabaseBackupService::backupFileName(const QDateTime& time) {
    return QStringLiteral("quillora_backup_%1.db").arg(timeStamp(time));
}

// A lookup that throws is logged and leaves the path empty, so it ends in the same
// databaseNotFound as a path where no file stands.
QCoro::Task<QString> DatabaseBackupService::databaseFile() {
    QString path;
    try {
        auto lookup = db_.run(&openFileOf);
        path = co_await std::move(lookup);
    } catch (...) {
        const QString reason = ArchiveErrorText::of(std::current_exception());
        Logger::print(QStringLiteral("[Export] Database not available: ") + reason);
    }
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw DatabaseBackupException(Reason::databaseNotFound, Cause::databaseNotFound, QStringLiteral("Database not found"));
    co_return path;
}

QCoro::Task<QString> DatabaseBackupService::exportDatabase(TransferProgressCallback progress) {
    TransferProgressReporter reporter(std::move(progress));
    auto locating = databaseFile();
    // The path is not needed; the call is made for its exception, which ends the export before
    // anything is written.
    co_await std::move(locating);
    const QDateTime time = options_.clock ? options_.clock() : QDateTime::currentDateTime();
    const QString folder = options_.temporaryDirectory ? options_.temporaryDirectory() : QDir::tempPath();
    const QString target = QDir(folder).filePath(backupFileName(time));
    try {
        co_await db_.checkpoint();
    } catch (...) {
        Logger::print(QStringLiteral("[Export] WAL checkpoint before copy failed (continuing): ") +
                      ArchiveErrorText::of(std::current_exception()));
    }
    // The online backup reads committed pages through the live connection, so the copy
    // is whole even when a checkpoint could not run.
    auto copying = db_.run(copyTo(target, reporter.sink()));
    co_await std::move(copying);
    // The copy has been renamed to its final name by now, so completion is never announced for a
    // file that is still partial.
    reporter.finish();
    co_return target;
}

QCoro::Task<void> DatabaseBackupService::restoreFrom(QString path, TransferProgressCallback progress) {
    TransferProgressReporter reporter(std::move(progress));
    const QString live = co_await databaseFile();
    const QString folder = QFileInfo(live).absolutePath();
    // Staging in the live file's own folder keeps both on one file system, which the final rename
    // needs: it cannot move a file across two.
    const QString staged = QDir(folder).filePath(QStringLiteral(".quillora_restore_staging.db"));
    auto measuring = db_.run(&databaseBytesOf);
    const qint64 liveBytes = co_await std::move(measuring);
    const qint64 candidateBytes = QFileInfo(path).size();
    // The candidate counts twice, for copying and checking, and the live database once, for the
    // copy kept aside.
    const qint64 total = 2 * candidateBytes + liveBytes;
    // Read up front through the live connection and passed to the worker by value, so that the
    // worker needs no access to the open database.
    auto readingDevice = db_.run(&DeviceSettingsCarryOver::deviceRows);
    const QMap<QString, QString> deviceRows = co_await std::move(readingDevice);
    auto staging = QtConcurrent::run(stageCandidate, path, staged, total, reporter.sink(), deviceRows);
    const std::exception_ptr stagingError = co_await staging;
    // The error is rethrown here with its original type. The worker has already removed the staged
    // file, and nothing of the live database has been replaced.
    if (stagingError) std::rethrow_exception(stagingError);

    // The name is fixed, so each restore overwrites the copy kept by the one before.
    const QString preImport = QDir(folder).filePath(preImportFileName());
    const Progress sink = reporter.sink();
    // Continues where staging stopped: with a candidate of 10 and a total of 50, a copy that
    // reports 5 shows as 25.
    const Progress preImportProgress = [sink, done = 2 * candidateBytes, total](qint64 copied, qint64) {
        sink(done + copied, total);
    };
    try {
        auto copying = db_.run(copyTo(preImport, preImportProgress));
        co_await std::move(copying);
    } catch (...) {
        // From here until the swap this function owns the staged file and must remove it when the
        // copy aside fails.
        QFile::remove(staged);
        throw;
    }
    co_await _replaceDatabaseFile(staged, live);
    reporter.finish();
}

// Takes over the staged file: it is either renamed to the live name or removed on each failure
// handled below. The database is not reopened on any path, so even after a failed swap the
// application has no open database here.
QCoro::Task<void> DatabaseBackupService::_replaceDatabaseFile(QString stagedFile, QString databasePath) {
    try {
        co_await db_.close();
    } catch (...) {
        Logger::print(QStringLiteral("[Import] DB close before swap failed (continuing): ") +
                      ArchiveErrorText::of(std::current_exception()));
    }
    // A log left beside the file would be replayed into the restored database on the
    // next start: it must go before the new file is moved in.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile side(databasePath + suffix);
        // A missing side file is fine; one that exists but cannot be deleted stops the swap while
        // the old database file is still in place.
        if (side.exists() && !side.remove()) {
            Logger::print(QStringLiteral("[Import] Could not delete ") + suffix + QStringLiteral(" sidecar: ") +
                          side.errorString());
            QFile::remove(stagedFile);
            throw DatabaseBackupException(
                Reason::failed, Cause::replaceFailed,
                QStringLiteral("The database's %1 file could not be removed; nothing was replaced").arg(suffix));
        }
    }
    // The rename must not reach the disk before the new file's contents do: a power cut
    // in between would leave an empty or partial database under the live name.
    if (!syncToDisk(stagedFile)) {
        QFile::remove(stagedFile);
        throw DatabaseBackupException(Reason::failed, Cause::replaceFailed,
                                      QStringLiteral("Cannot write the restored database to disk"));
    }
    std::error_code ec;
    // On POSIX systems the rename replaces the old file in one step, so the live name always
    // refers to either the old database or the new one. The error_code overload reports failure
    // without throwing, which leaves room to remove the staged file.
    std::filesystem::rename(QFile::encodeName(stagedFile).toStdString(), QFile::encodeName(databasePath).toStdString(),
                            ec);
    if (ec) {
        QFile::remove(stagedFile);
        throw DatabaseBackupException(Reason::failed, Cause::replaceFailed, QStringLiteral("Cannot replace the database file: %1")
                                                          .arg(QString::fromStdString(ec.message())));
    }
}

}  // namespace quillora
