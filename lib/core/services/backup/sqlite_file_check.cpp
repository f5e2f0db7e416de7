#include "core/services/backup/sqlite_file_check.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include "core/database/app_database.h"
#include "core/database/database_exception.h"
#include "core/database/database_schema.h"
#include "core/database/schema_migrator.h"
#include "core/database/sql_connection.h"
#include "core/database/sql_functions.h"
#include "core/database/statement.h"
#include "core/services/backup/database_backup_exception.h"
#include "core/utils/logger.h"

namespace quillora {

namespace {

using Cause = DatabaseBackupException::Cause;

[[noreturn]] void invalid(Cause cause, const QString& why, QStringList arguments = {}) {
    throw DatabaseBackupException(DatabaseBackupException::Reason::invalidFile, cause, why, std::move(arguments));
}

// The tables and columns of the current schema that `db` lacks ("projects", "notes.title").
QStringList missingSchemaParts(const SqlConnection& db) {
    QStringList missing;
    for (const TableSchema* table : DatabaseSchema::tables()) {
        QSet<QString> columns;
        db.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table->name()},
                 [&](const Statement& st) { columns.insert(fromSql<QString>(st.column(0))); });
        if (columns.isEmpty()) {
            missing << table->name();
            continue;
        }
        for (const ColumnInfo& column : table->columns())
            if (!columns.contains(column.name)) missing << table->name() + QLatin1Char('.') + column.name;
    }
    return missing;
}

void requireWholeSchema(const SqlConnection& db) {
    const QStringList missing = missingSchemaParts(db);
    if (missing.isEmpty()) return;
    // Named in full they could fill the screen: the first few tell what is wrong.
    QString named = QStringList(missing.mid(0, 3)).join(QStringLiteral(", "));
    if (missing.size() > 3) named += QStringLiteral(", …");
    invalid(Cause::incomplete, QStringLiteral("The database lacks parts of the Quillora store: %1 (%2 in all)")
                                   .arg(named).arg(missing.size()),
            {named});
}

// An older file is upgraded when the application next opens it; an upgrade that cannot
// run would leave the application unable to start, so it is tried on a throwaway copy.
void requireUpgradable(const QString& path, int version) {
    const QString probe = path + QStringLiteral(".probe");
    QFile::remove(probe);
    if (!QFile::copy(path, probe)) invalid(Cause::unreadable, QStringLiteral("The database file cannot be read"));
    try {
        SqlConnection db = SqlConnection::open(probe);
        SqlFunctions::registerAll(db.handle());
        SchemaMigrator(db).upgrade(version, AppDatabase::schemaVersion);
        requireWholeSchema(db);
    } catch (const DatabaseException& e) {
        QFile::remove(probe);
        invalid(Cause::notUpgradable, QStringLiteral("The database cannot be upgraded: %1").arg(e.message()));
    } catch (...) {
        QFile::remove(probe);
        throw;
    }
    QFile::remove(probe);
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
    if (!QFileInfo(path).isFile() || !fileHasSqliteHeader(path)) invalid(Cause::notDatabase, QStringLiteral("Not an SQLite database"));
    try {
        SqlConnection db = SqlConnection::open(path);
        const std::optional<SqlValue> check = db.scalar(QStringLiteral("PRAGMA integrity_check"));
        const QString integrity = check ? fromSql<QString>(*check) : QString();
        // The check lists every damaged page; the first finding is enough to show.
        if (integrity != QLatin1String("ok"))
            invalid(Cause::damaged, QStringLiteral("The database file is damaged: %1").arg(Logger::truncate(integrity.section(QLatin1Char('\n'), 0, 0), 150)));
        const int version = db.userVersion();
        if (version < 1) invalid(Cause::notDatabase, QStringLiteral("The file is not a Quillora database"));
        if (version > AppDatabase::schemaVersion)
            invalid(Cause::newerVersion,
                    QStringLiteral("The database was created by a newer version of Quillora (schema version %1)")
                        .arg(version),
                    {QString::number(version)});
        // Every schema version, from the first, has the notes table.
        if (!db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'notes'")))
            invalid(Cause::notDatabase, QStringLiteral("The file is not a Quillora database"));
        if (version == AppDatabase::schemaVersion) requireWholeSchema(db);
        // Folds a write-ahead log into the file, so it stands alone once moved into place.
        db.executeScript(QStringLiteral("PRAGMA journal_mode=DELETE"));
        if (version < AppDatabase::schemaVersion) {
            db.close();
            requireUpgradable(path, version);
        }
    } catch (const DatabaseException& e) {
        invalid(Cause::unreadable, QStringLiteral("The database file cannot be read: %1").arg(e.message()));
    }
}

}  // namespace quillora
