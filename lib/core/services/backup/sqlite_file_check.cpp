#include "core/services/backup/sqlite_file_check.h"

#include <QFile>
#include <QFileInfo>

#include "core/database/app_database.h"
#include "core/database/database_exception.h"
#include "core/database/sql_connection.h"
#include "core/services/backup/database_backup_exception.h"

namespace quillora {

namespace {

[[noreturn]] void invalid(const QString& why) {
    throw DatabaseBackupException(DatabaseBackupException::Reason::invalidFile, why);
}

}  // namespace

bool SqliteFileCheck::hasSqliteHeader(const QByteArray& bytes) {
    static const QByteArray header("SQLite format 3\0", 16);
    return bytes.size() >= 16 && bytes.startsWith(header);
}

bool SqliteFileCheck::fileHasSqliteHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    return hasSqliteHeader(file.read(16));
}

void SqliteFileCheck::verifyRestorable(const QString& path) {
    if (!QFileInfo(path).isFile() || !fileHasSqliteHeader(path)) invalid(QStringLiteral("Not an SQLite database"));
    try {
        SqlConnection db = SqlConnection::open(path);
        const QString integrity = fromSql<QString>(db.scalar(QStringLiteral("PRAGMA integrity_check")).value_or(SqlValue{}));
        if (integrity != QLatin1String("ok")) invalid(QStringLiteral("The database file is damaged: %1").arg(integrity));
        const int version = db.userVersion();
        if (version < 1) invalid(QStringLiteral("The file is not a Quillora database"));
        if (version > AppDatabase::schemaVersion)
            invalid(QStringLiteral("The database was created by a newer version of Quillora (schema version %1)")
                        .arg(version));
        // Every schema version, from the first, has the notes table.
        if (!db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'notes'")))
            invalid(QStringLiteral("The file is not a Quillora database"));
        // Folds a write-ahead log into the file, so it stands alone once moved into place.
        db.executeScript(QStringLiteral("PRAGMA journal_mode=DELETE"));
    } catch (const DatabaseException& e) {
        invalid(QStringLiteral("The database file cannot be read: %1").arg(e.message()));
    }
}

}  // namespace quillora
