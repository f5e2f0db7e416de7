/*
 * Copies an open SQLite database page by page into a ".part" file, then renames that to the
 * target. Errors collect in one string, so that every path closes the handle and removes the
 * partial file before throwing. The page size and count queries turn SQLite's page numbers into
 * bytes for the progress.
 */
#include "core/services/backup/sqlite_backup_copy.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <sqlite3.h>

#include "core/services/backup/database_backup_exception.h"

namespace quillora {

namespace {

[[noreturn]] void fail(const QString& target, const QString& why) {
    throw DatabaseBackupException(DatabaseBackupException::Reason::failed, DatabaseBackupException::Cause::copyFailed,
                                  QStringLiteral("Cannot write %1: %2").arg(QFileInfo(target).fileName(), why));
}

// A stretch this long keeps a progress bar moving without slowing the copy.
constexpr int kPagesPerStep = 256;

qint64 pageSizeOf(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    qint64 size = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA main.page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        size = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    // Falls back to 4096 when the query fails; the size only scales the reported bytes, not the
    // copy.
    return size > 0 ? size : 4096;
}

}  // namespace

qint64 SqliteBackupCopy::databaseBytes(sqlite3* source) {
    sqlite3_stmt* st = nullptr;
    qint64 pages = 0;
    if (sqlite3_prepare_v2(source, "PRAGMA main.page_count", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        pages = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return pages * pageSizeOf(source);
}

void SqliteBackupCopy::copy(sqlite3* source, const QString& target, const Progress& progress) {
    const QString part = target + QStringLiteral(".part");
    // A leftover from an interrupted copy would otherwise be opened as the destination.
    QFile::remove(part);
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(part).constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    QString error;
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source, "main");
        if (!backup) {
            error = QString::fromUtf8(sqlite3_errmsg(dest));
        } else {
            const qint64 pageSize = pageSizeOf(source);
            do {
                // Without a listener, -1 copies all pages in a single step.
                rc = sqlite3_backup_step(backup, progress ? kPagesPerStep : -1);
                if (progress && (rc == SQLITE_OK || rc == SQLITE_DONE)) {
                    const qint64 total = sqlite3_backup_pagecount(backup);
                    // With 600 pages of 4096 bytes, the first step leaves 344, so 1048576 of
                    // 2457600 is reported.
                    progress((total - sqlite3_backup_remaining(backup)) * pageSize, total * pageSize);
                }
            } while (rc == SQLITE_OK);
            // Must come before the close, which SQLite refuses while a backup is unfinished.
            sqlite3_backup_finish(backup);
            if (rc != SQLITE_DONE) error = QString::fromUtf8(sqlite3_errstr(rc));
        }
        // The copied header carries over the source's write-ahead mode; this switches the copy
        // back.
        if (error.isEmpty() &&
            sqlite3_exec(dest, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
            error = QString::fromUtf8(sqlite3_errmsg(dest));
    } else {
        error = QString::fromUtf8(sqlite3_errstr(rc));
    }
    // Needed even after a failed open, which can still leave a handle. An earlier error is kept,
    // being the cause.
    if (sqlite3_close(dest) != SQLITE_OK && error.isEmpty()) error = QStringLiteral("the copy could not be closed");
    if (!error.isEmpty()) {
        QFile::remove(part);
        fail(target, error);
    }
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(part).toStdString(), QFile::encodeName(target).toStdString(), ec);
    if (ec) {
        QFile::remove(part);
        fail(target, QString::fromStdString(ec.message()));
    }
}

}  // namespace quillora
