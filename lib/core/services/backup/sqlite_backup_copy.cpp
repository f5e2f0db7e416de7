#include "core/services/backup/sqlite_backup_copy.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <sqlite3.h>

#include "core/services/backup/database_backup_exception.h"

namespace quillora {

namespace {

[[noreturn]] void fail(const QString& target, const QString& why) {
    throw DatabaseBackupException(DatabaseBackupException::Reason::failed,
                                  QStringLiteral("Cannot write %1: %2").arg(QFileInfo(target).fileName(), why));
}

}  // namespace

void SqliteBackupCopy::copy(sqlite3* source, const QString& target) {
    const QString part = target + QStringLiteral(".part");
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
            rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (rc != SQLITE_DONE) error = QString::fromUtf8(sqlite3_errstr(rc));
        }
        if (error.isEmpty() &&
            sqlite3_exec(dest, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
            error = QString::fromUtf8(sqlite3_errmsg(dest));
    } else {
        error = QString::fromUtf8(sqlite3_errstr(rc));
    }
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
