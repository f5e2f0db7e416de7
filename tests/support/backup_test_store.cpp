/*
 * Wires the repositories and the exporter to one test database and two temporary directories:
 * `work` holds the notes' directory and the backup files, `temp` is handed to the exporter and the
 * import/export code. The constructor also silences the logger, until the destructor resets its
 * printer.
 */
#include "support/backup_test_store.h"

#include <QFile>

#include "core/database/sql_connection.h"
#include "core/storage/app_storage_directory_resolver.h"
#include "core/utils/logger.h"

namespace quillora::test {

BackupTestStore::BackupTestStore()
    : notes(t.db(), vault, [this] { return QStringList{work.path()}; }),
      projects(t.db()),
      exporter(notes, projects, AppStorageDirectoryResolver::instance(),
               {.temporaryDirectory = [this] { return temp.path(); },
                .clock = {},
                .archiveLimits = {},
                .lockedArchiveStarting = {}}) {
    Logger::setPrinter([](const QString&) {});
    awaitTask(t.db().initSystemProjects());
    t.execute("INSERT INTO notes (id, title) VALUES ('live', 'Live note')");
}

BackupTestStore::~BackupTestStore() { Logger::resetPrinter(); }

ImportExportUtils::Dependencies BackupTestStore::utilsDependencies(std::function<QDateTime()> now) {
    // The pointers and the lambda refer to this store, so the result must not outlive it.
    return {&t.db(), &projects, &exporter, &network, &share, [this] { return temp.path(); }, std::move(now)};
}

QString BackupTestStore::backupFile(const QString& name) {
    const QString path = work.filePath(name);
    TestDatabase other;
    other.execute("INSERT INTO notes (id) VALUES ('restored')");
    // Only the main database file is copied below, so a row still in the write-ahead log would be
    // missing from the backup.
    awaitTask(other.db().checkpoint());
    QFile::copy(other.path(), path);
    return path;
}

QString BackupTestStore::noteIds(const QString& file) {
    SqlConnection db = SqlConnection::open(file);
    // Over no rows group_concat gives NULL, and for several ids it promises no order.
    return fromSql<QString>(db.scalar("SELECT group_concat(id) FROM notes").value_or(SqlValue{}));
}

}  // namespace quillora::test
