/*
 * Decides which database path to open and, when needed, first copies an old database from the
 * documents folder into the support directory. The decision rests on which files exist: the
 * database, a marker for a copy in progress and a marker for a completed one. A copy is built
 * under a temporary name, compared with its source, and only then renamed into place. Failures
 * surface as FileSystemException, except where the old file can still be used directly. The file
 * helpers either throw or stay silent, and the silent ones serve the clean-up.
 */
#include "core/database/database_file_locator.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "core/database/file_system_exception.h"
#include "core/storage/platform_directories.h"

namespace quillora {

namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

// Process id plus microseconds keeps the temporary names of two running instances, or of two calls
// in a row, apart.
QString uniqueSuffix() {
    return QString::number(QCoreApplication::applicationPid()) + QLatin1Char('_') +
           QString::number(std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count());
}

[[noreturn]] void failWith(const std::error_code& ec, const QString& what) {
    throw FileSystemException(what + QStringLiteral(": ") + QString::fromStdString(ec.message()));
}

// Looks at the link itself and not at its target, so a dangling symbolic link still counts as
// present.
bool exists(const QString& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(toPath(path), ec));
}

// A file that is already missing is no error for fs::remove, so only a real failure to delete
// throws.
void removeIfExists(const QString& path) {
    std::error_code ec;
    fs::remove(toPath(path), ec);
    if (ec) failWith(ec, QStringLiteral("Cannot delete a file"));
}

// For clean-up, often while another exception is being handled, where a second failure must not
// hide the first.
void removeQuietly(const QString& path) {
    std::error_code ec;
    fs::remove(toPath(path), ec);
}

void writeDurably(const QString& path, const QByteArray& content) {
    QFile file(path);
    // flush hands Qt's buffer to the system and fsync forces it to the disk. Both must succeed
    // before a caller renames the file, or a power cut could leave a name with no content behind
    // it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size() ||
        !file.flush() || ::fsync(file.handle()) != 0)
        throw FileSystemException(QStringLiteral("Cannot write a file: ") + file.errorString());
    file.close();
}

void renameOnto(const QString& from, const QString& to) {
    std::error_code ec;
    fs::rename(toPath(from), toPath(to), ec);
    if (ec) failWith(ec, QStringLiteral("Cannot rename a file"));
}

QByteArray fileDigest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw FileSystemException(QStringLiteral("Cannot read a file: ") + file.errorString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) throw FileSystemException(QStringLiteral("Cannot read a file: ") + file.errorString());
    return hash.result();
}

// A copy counts only when it holds exactly the source's bytes.
void verifyCopy(const QString& source, const QString& copy) {
    // Comparing sizes first avoids hashing two large files that cannot be equal.
    if (QFileInfo(source).size() != QFileInfo(copy).size() || fileDigest(source) != fileDigest(copy))
        throw FileSystemException(QStringLiteral("The copied database differs from its source"));
}

void copyOnto(const QString& from, const QString& to) {
    std::error_code ec;
    fs::copy_file(toPath(from), toPath(to), fs::copy_options::overwrite_existing, ec);
    if (ec) failWith(ec, QStringLiteral("Cannot copy a file"));
}

// Deletes the copy's traces next to `target`; a failed deletion fails.
void removeMigrationArtifacts(const QString& target) {
    const QString temp = target + QStringLiteral(".migrating");
    // The target itself is in the list, so this may run only when no database in use lies there.
    // The calls below come after the check that found none, or undo a copy that has just failed.
    for (const QString& path : {temp, target, temp + QStringLiteral("-wal"), target + QStringLiteral("-wal"),
                                temp + QStringLiteral("-shm"), target + QStringLiteral("-shm")})
        removeIfExists(path);
}

// The marker is written under a temporary name and renamed, so it appears complete or not at all.
void createMigrationMarker(const QString& marker, const QString& content) {
    const QString temp = marker + QStringLiteral(".tmp_") + uniqueSuffix();
    try {
        writeDurably(temp, (content + QLatin1Char('\n')).toUtf8());
        renameOnto(temp, marker);
    } catch (...) {
        removeQuietly(temp);
        throw;
    }
}

void ensureDirectoryWritable(const QString& directory) {
    if (directory.isEmpty()) throw FileSystemException(QStringLiteral("No directory"));
    std::error_code ec;
    fs::create_directories(toPath(directory), ec);
    if (ec) failWith(ec, QStringLiteral("Cannot create a directory"));
    // Writing and deleting a real file tests what permission bits alone do not show, such as a
    // read-only or full volume.
    const QString probe = QDir(directory).filePath(QStringLiteral(".quillora_db_write_probe_") + uniqueSuffix());
    try {
        writeDurably(probe, QByteArray(1, '\0'));
        removeIfExists(probe);
    } catch (...) {
        removeQuietly(probe);
        throw;
    }
}

}  // namespace

DatabaseFileLocator::DatabaseFileLocator() : DatabaseFileLocator(Options{}) {}

DatabaseFileLocator::DatabaseFileLocator(Options options) : options_(std::move(options)) {
    // Each function is defaulted on its own, so a caller may replace just one directory.
    if (!options_.supportDirectory) options_.supportDirectory = [] { return PlatformDirectories::applicationSupport(); };
    if (!options_.documentsDirectory) options_.documentsDirectory = [] { return PlatformDirectories::documents(); };
}

void DatabaseFileLocator::step(const QString& name) const {
    if (options_.beforeCopyStep) options_.beforeCopyStep(name);
}

// Lists the folder instead of asking for the file, because the answers must stay distinct: a
// missing folder means no old database, while an unreadable one throws.
std::optional<QString> DatabaseFileLocator::findLegacyDatabase(const QString& documents) const {
    if (documents.isEmpty()) throw FileSystemException(QStringLiteral("No documents directory"));
    std::error_code ec;
    fs::directory_iterator it(toPath(documents), ec);
    const auto notFound = [](const std::error_code& e) {
        return e == std::errc::no_such_file_or_directory || e == std::errc::not_a_directory;
    };
    if (ec) {
        if (notFound(ec)) return std::nullopt;
        failWith(ec, QStringLiteral("Cannot list the documents directory"));
    }
    const std::string wanted = databaseFileName().toStdString();
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) failWith(ec, QStringLiteral("Cannot list the documents directory"));
        if (it->path().filename().string() != wanted) continue;
        std::error_code statusError;
        // The entry's own type is tested, so a symbolic link or a directory with the wanted name
        // is passed over.
        if (fs::is_regular_file(it->symlink_status(statusError)))
            return QDir(documents).filePath(databaseFileName());
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops with ec set.
    // Without this check a half-read folder would pass for one without a database.
    if (ec) failWith(ec, QStringLiteral("Cannot list the documents directory"));
    return std::nullopt;
}

// Copies and verifies under the temporary name, then marks, then renames. An exception at any step
// removes the copy and is passed on; the source is only read.
void DatabaseFileLocator::copyDatabaseFamily(const QString& source, const QString& target, const QString& migrating,
                                             const QString& migrated, bool completedMarkerExists) const {
    const QString temp = target + QStringLiteral(".migrating");
    const QStringList companions{QStringLiteral("-wal"), QStringLiteral("-shm")};
    try {
        step(QStringLiteral("clean"));
        removeMigrationArtifacts(target);
        step(QStringLiteral("copy"));
        copyOnto(source, temp);
        for (const auto& suffix : companions) {
            if (!exists(source + suffix)) continue;
            step(QStringLiteral("copy") + suffix);
            copyOnto(source + suffix, temp + suffix);
        }
        step(QStringLiteral("verify"));
        verifyCopy(source, temp);
        for (const auto& suffix : companions)
            if (exists(source + suffix)) verifyCopy(source + suffix, temp + suffix);
        step(QStringLiteral("mark-migrating"));
        // Set only after the comparison, so a marker found beside a database in place vouches for
        // a verified copy.
        createMigrationMarker(migrating, QStringLiteral("migrating"));
        // The companions move before the main file. If the main file came first and the run
        // stopped there, the database would open without the changes still held in its -wal file.
        for (const auto& suffix : companions) {
            if (!exists(temp + suffix)) continue;
            step(QStringLiteral("move") + suffix);
            renameOnto(temp + suffix, target + suffix);
        }
        step(QStringLiteral("move"));
        renameOnto(temp, target);
        if (!completedMarkerExists) {
            step(QStringLiteral("mark-migrated"));
            createMigrationMarker(migrated, QStringLiteral("migrated"));
        }
    } catch (...) {
        // A failure while cleaning up is swallowed here, so the throw below still passes on the
        // error that stopped the copy.
        try {
            removeMigrationArtifacts(target);
        } catch (...) {
        }
        removeQuietly(migrating);
        throw;
    }
    // May fail quietly: the next start finds the database in place and removes the leftover
    // marker.
    removeQuietly(migrating);
}

bool DatabaseFileLocator::noLegacyDatabase() const {
    try {
        return !findLegacyDatabase(options_.documentsDirectory());
    } catch (const FileSystemException&) {
        // An unsearchable folder counts as "not known to be absent", which keeps the caller from
        // claiming the database.
        return false;
    }
}

QString DatabaseFileLocator::getQuilloraDatabaseFile() const {
    const QString support = options_.supportDirectory();
    try {
        ensureDirectoryWritable(support);
    } catch (const FileSystemException&) {
        throw FileSystemException(QStringLiteral("Quillora application storage is unavailable"));
    }
    const QDir dir(support);
    const QString database = dir.filePath(databaseFileName());
    const QString migrated = dir.filePath(migratedMarkerName());
    const QString migrating = dir.filePath(migratingMarkerName());

    if (exists(database)) {
        // The migrating marker next to a database in place means the last rename of a
        // verified copy happened and only the bookkeeping was cut short. A database found
        // with no legacy file beside it is claimed too, so that losing it later is reported
        // instead of being replaced by an empty one. While a legacy file may still be
        // waiting, or the documents folder cannot be searched, nothing is claimed.
        const bool wasMigrating = exists(migrating);
        if (!exists(migrated) && (wasMigrating || noLegacyDatabase()))
            createMigrationMarker(migrated, QStringLiteral("migrated"));
        if (wasMigrating) removeQuietly(migrating);
        return database;
    }

    // A marker without a database means the run stopped before the last rename, perhaps with -wal
    // already moved. The pieces are dropped and the copy starts afresh. The marker goes last, so
    // an interrupted clean-up is repeated.
    if (exists(migrating)) {
        removeMigrationArtifacts(database);
        removeIfExists(migrating);
    }
    const QString documents = options_.documentsDirectory();
    std::optional<QString> legacy;
    try {
        legacy = findLegacyDatabase(documents);
    } catch (const FileSystemException&) {
        throw FileSystemException(QStringLiteral("Cannot verify whether a legacy Quillora database exists"));
    }
    // A completed copy existed once and is gone. It is restored from the old file or reported,
    // because returning the bare path would let an empty database take its place.
    if (exists(migrated)) {
        if (!legacy)
            throw FileSystemException(QStringLiteral("The migrated Quillora database and its recovery copy are missing"));
        try {
            copyDatabaseFamily(*legacy, database, migrating, migrated, true);
        } catch (const FileSystemException&) {
            throw FileSystemException(QStringLiteral("The migrated Quillora database could not be restored safely"));
        }
        return database;
    }
    if (legacy) {
        try {
            copyDatabaseFamily(*legacy, database, migrating, migrated, false);
        } catch (const FileSystemException&) {
            // With neither marker left, the old database is still the current one and is opened
            // where it lies. The folder must be writable because SQLite writes the file and its
            // companions there.
            if (!exists(migrated) && !exists(migrating)) {
                ensureDirectoryWritable(documents);
                return *legacy;
            }
            throw FileSystemException(QStringLiteral("Quillora database migration could not be completed safely"));
        }
        return database;
    }
    // A first start: the path is returned before the file exists. No marker is written yet; a
    // later start that finds the database claims it.
    return database;
}

}  // namespace quillora
