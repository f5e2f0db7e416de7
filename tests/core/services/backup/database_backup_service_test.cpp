/*
 * Runs backup and restore against a real SQLite store on disk and reads the resulting files back
 * through connections of their own. The fixture's live store, export folder and fixed clock feed
 * one service; a test exports a file or builds one by hand, hands it to restoreFrom and compares
 * the live file, the pre-import copy beside it and the picked file. A refused file must leave the
 * live store open and unchanged, whereas a successful restore closes it, so later checks open the
 * path anew. Failures go through failureOf, which keeps the exception's details for the assertions
 * that follow.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/database/daos/settings_dao.h"
#include "core/database/sql_connection.h"
#include "core/services/backup/database_backup_exception.h"
#include "core/services/backup/database_backup_service.h"
#include "core/services/backup/sqlite_file_check.h"
#include "core/services/settings/machine_bound_settings.h"
#include "core/utils/logger.h"
#include "l10n/l10n_delegate.h"
#include "support/settings_rows_text.h"
#include "support/test_database.h"

namespace quillora::test {
namespace {

using Reason = DatabaseBackupException::Reason;
using Cause = DatabaseBackupException::Cause;

class DatabaseBackupTest : public ::testing::Test {
protected:
    // Both callbacks read fixture members when they are called, so the test controls the export
    // folder and the clock and can predict file names.
    DatabaseBackupTest() : service(t.db(), {[this] { return exports.path(); }, [this] { return clock; }}) {
        Logger::setPrinter([this](const QString& line) { printed << line; });
        addNote("n1");
        addNote("n2");
    }
    ~DatabaseBackupTest() override { Logger::resetPrinter(); }

    void addNote(const QString& id) { t.execute("INSERT INTO notes (id, title) VALUES (?, ?)", {id, "Title " + id}); }
    // Opens a connection of its own, so it also works on the live path after a restore has closed
    // the store. Sorting by id gives a fixed order to compare: after-backup comes before n1.
    static QStringList noteIds(const QString& file) {
        SqlConnection db = SqlConnection::open(file);
        QStringList ids;
        db.query("SELECT id FROM notes ORDER BY id", {},
                 [&](const Statement& st) { ids << fromSql<QString>(st.column(QStringLiteral("id"))); });
        return ids;
    }
    QString folder() const { return QFileInfo(t.path()).absolutePath(); }
    QString preImport() const { return QDir(folder()).filePath(DatabaseBackupService::preImportFileName()); }
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Runs `task` and answers the reason it failed with.
    template <class T>
    std::optional<Reason> failureOf(QCoro::Task<T>&& task) {
        // Only DatabaseBackupException is caught; another exception escapes and fails the test. A
        // task that succeeds yields nullopt, which equals no Reason, and leaves lastError,
        // lastCause and last as the previous failure set them.
        try {
            awaitTask(std::move(task));
        } catch (const DatabaseBackupException& e) {
            lastError = e.message();
            lastCause = e.cause();
            last = e;
            return e.reason();
        }
        return std::nullopt;
    }
    bool liveDatabaseWorks() {
        return fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM notes")) > 0;
    }

    // Order matters: service is built from t.db() and its callbacks read exports and clock, so
    // these three are declared before it and outlive it.
    TestDatabase t;
    QTemporaryDir exports;
    // The 431 ms must not show in file names: the stamp ends in 09-05-07.
    QDateTime clock = QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7, 431));
    DatabaseBackupService service;
    QStringList printed;
    QString lastError;
    std::optional<Cause> lastCause;
    std::optional<DatabaseBackupException> last;
};

TEST(DatabaseBackupFileName, UsesTheLocalSecondWithDashes) {
    EXPECT_EQ(DatabaseBackupService::backupFileName(QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7))),
              "quillora_backup_2026-12-14T09-05-07.db");
    // The 999 ms are cut off, not rounded up: 15:54:27.999 still gives 15-54-27.
    EXPECT_EQ(DatabaseBackupService::backupFileName(QDateTime(QDate(2026, 12, 14), QTime(15, 54, 27, 999))),
              "quillora_backup_2026-12-14T15-54-27.db");
    EXPECT_EQ(DatabaseBackupService::timeStamp(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))), "2026-01-02T03-04-05");
}

TEST(SqliteHeader, NeedsTheSixteenHeaderBytes) {
    // The length is given because the sixteenth byte is a NUL; without it QByteArray would stop
    // there and hold 15 bytes.
    const QByteArray header("SQLite format 3\0", 16);
    EXPECT_TRUE(SqliteFileCheck::hasSqliteHeader(header));
    EXPECT_TRUE(SqliteFileCheck::hasSqliteHeader(header + "more"));
    EXPECT_FALSE(SqliteFileCheck::hasSqliteHeader(header.left(15)));
    EXPECT_FALSE(SqliteFileCheck::hasSqliteHeader(QByteArray("SQLite format 3 ", 16)));
    EXPECT_FALSE(SqliteFileCheck::hasSqliteHeader(QByteArray("sqlite format 3\0", 16)));
    EXPECT_FALSE(SqliteFileCheck::hasSqliteHeader({}));
}

TEST_F(DatabaseBackupTest, BackupIsAWholeCopyInTheTemporaryFolder) {
    // Rows still in the write-ahead log must reach the copy.
    addNote("n3");
    const QString path = awaitTask(service.exportDatabase());
    EXPECT_EQ(path, QDir(exports.path()).filePath("quillora_backup_2026-12-14T09-05-07.db"));
    EXPECT_TRUE(SqliteFileCheck::fileHasSqliteHeader(path));
    EXPECT_EQ(noteIds(path), (QStringList{"n1", "n2", "n3"}));
    // The copy must be the only file left: no -wal, -shm or partial file may stay, even after
    // noteIds has opened it.
    EXPECT_EQ(QDir(exports.path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
    EXPECT_TRUE(liveDatabaseWorks());
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(DatabaseBackupTest, BackupFailsCleanlyWithoutADatabaseOrAWritableFolder) {
    DatabaseBackupService nowhere(t.db(), {[this] { return exports.filePath("missing"); }, [this] { return clock; }});
    EXPECT_EQ(failureOf(nowhere.exportDatabase()), Reason::failed);
    EXPECT_TRUE(lastError.startsWith("Cannot write quillora_backup_2026-12-14T09-05-07.db")) << lastError.toStdString();
    EXPECT_TRUE(QDir(exports.path()).isEmpty());

    // With the store closed there is no database to copy, which is reported as databaseNotFound
    // and not as a write failure.
    awaitTask(t.db().close());
    EXPECT_EQ(failureOf(service.exportDatabase()), Reason::databaseNotFound);
    EXPECT_TRUE(QDir(exports.path()).isEmpty());
}

TEST_F(DatabaseBackupTest, RestoreRoundTripKeepsTheReplacedDataBeside) {
    const QString backup = awaitTask(service.exportDatabase());
    // Added after the export, this note marks the replaced data: it must be missing from the
    // restored file and present in the pre-import copy.
    addNote("after-backup");

    awaitTask(service.restoreFrom(backup));

    EXPECT_THROW(t.sync([](const SqlConnection&) { return 0; }), std::exception) << "the database stays closed";
    EXPECT_EQ(noteIds(t.path()), (QStringList{"n1", "n2"}));
    EXPECT_EQ(noteIds(preImport()), (QStringList{"after-backup", "n1", "n2"}));
    // SQLite pairs a -wal file with its database by name, so a log left over from the replaced
    // store could be applied to the new file.
    EXPECT_FALSE(QFileInfo::exists(t.path() + "-wal"));
    EXPECT_FALSE(QFileInfo::exists(t.path() + "-shm"));
    EXPECT_TRUE(QFileInfo::exists(backup)) << "the picked file is left as it was";
    QStringList files = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    EXPECT_EQ(files, (QStringList{"quillora.db", "quillora_backup_before_import.db"}));

    // The restored file opens as the store.
    AppDatabase reopened([this] { return t.path(); });
    EXPECT_EQ(awaitTask(reopened.getNoteById("n1"))->title, "Title n1");
}

TEST_F(DatabaseBackupTest, EachRestoreReplacesThePreImportCopy) {
    const QString backup = awaitTask(service.exportDatabase());
    // These bytes are no database, so noteIds below can only succeed if the restore has
    // overwritten them with the data it replaced.
    writeFile(preImport(), "an older copy");
    addNote("second");
    awaitTask(service.restoreFrom(backup));
    EXPECT_EQ(noteIds(preImport()), (QStringList{"n1", "n2", "second"}));
}

TEST_F(DatabaseBackupTest, RefusedFilesLeaveTheLiveDatabaseUntouchedAndOpen) {
    QTemporaryDir dir;
    const QByteArray header("SQLite format 3\0", 16);
    // The connection closes when the lambda returns, so the file is finished before a case uses
    // it. The version goes into SQLite's user_version, the number for which the newer schema case
    // is refused.
    auto sqliteFile = [&](const QString& name, const QString& script, int version) {
        const QString path = dir.filePath(name);
        SqlConnection db = SqlConnection::open(path);
        db.executeScript(script);
        db.setUserVersion(version);
        return path;
    };
    auto rawFile = [&](const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        writeFile(path, bytes);
        return path;
    };
    // A real store whose pages were overwritten in the middle.
    const QString damaged = sqliteFile("damaged.db",
                                       "CREATE TABLE notes (id TEXT PRIMARY KEY, body TEXT);"
                                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                       "INSERT INTO notes SELECT 'id' || i, printf('%.500c', 'x') FROM n;",
                                       24);
    {
        QFile f(damaged);
        f.open(QIODevice::ReadWrite);
        // The offset is 4096 * 3 + 100 = 12388, and 3000 bytes reach to 15387. The table holds 400
        // rows of 500 characters, about 200,000 bytes, so this lies well inside the file. The
        // header at its start stays intact, so a header check alone would accept the file.
        f.seek(4096 * 3 + 100);
        f.write(QByteArray(3000, '\x5a'));
    }
    // The causes separate files that look alike: one without a full header or without the store's
    // tables is notDatabase, a valid header followed by rubbish is unreadable, and broken pages in
    // the middle are damaged. A foreign file is refused the same way with version 0 and version 3.
    const struct {
        const char* label;
        QString path;
        Cause cause;  // what the user is told
    } cases[] = {
        {"empty", rawFile("empty.db", ""), Cause::notDatabase},
        {"shorter than the header", rawFile("short.db", header.left(10)), Cause::notDatabase},
        {"text", rawFile("text.db", "just some notes, not a database at all"), Cause::notDatabase},
        {"header and garbage", rawFile("garbage.db", header + QByteArray(5000, '\x01')), Cause::unreadable},
        {"damaged pages", damaged, Cause::damaged},
        {"foreign database", sqliteFile("foreign.db", "CREATE TABLE invoices (id INTEGER);", 0), Cause::notDatabase},
        {"foreign with a version", sqliteFile("versioned.db", "CREATE TABLE invoices (id INTEGER);", 3),
         Cause::notDatabase},
        {"newer schema", sqliteFile("newer.db", "CREATE TABLE notes (id TEXT);", 99), Cause::newerVersion},
    };
    const QByteArray before = [&] {
        QFile f(t.path());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    for (const auto& c : cases) {
        EXPECT_EQ(failureOf(service.restoreFrom(c.path)), Reason::invalidFile) << c.label << ": " << lastError.toStdString();
        EXPECT_EQ(lastCause, c.cause) << c.label << ": " << lastError.toStdString();
        // Shown in a snackbar: a damaged file's full report would fill the screen.
        EXPECT_LT(lastError.size(), 240) << c.label << ": " << lastError.toStdString();
        EXPECT_TRUE(liveDatabaseWorks()) << c.label;
    }
    EXPECT_EQ(failureOf(service.restoreFrom(dir.filePath("nothing-here.db"))), Reason::failed);
    EXPECT_TRUE(lastError.startsWith("Cannot copy the backup: ")) << lastError.toStdString();
    EXPECT_EQ(lastCause, Cause::copyFailed);
    EXPECT_EQ(noteIds(t.path()), (QStringList{"n1", "n2"}));
    QFile live(t.path());
    live.open(QIODevice::ReadOnly);
    EXPECT_EQ(live.readAll(), before);
    EXPECT_FALSE(QFileInfo::exists(preImport()));
    // The staged copy lies in the store's own folder under a name containing .quillora_restore and
    // must be gone after a refusal.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).filter(".quillora_restore").size(), 0);
}

// A backup of the current schema that lost a table or a column would open, pass the
// integrity check and then fail at the next start with "no such table".
TEST_F(DatabaseBackupTest, StoresMissingATableOrAColumnAreRefused) {
    QTemporaryDir dir;
    // The cases all start from a real backup, so header, version and pages are in order and only
    // the missing part can cause the refusal.
    const QString backup = awaitTask(service.exportDatabase());
    const struct {
        const char* label;
        const char* script;
        const char* named;
    } cases[] = {
        {"projects dropped", "DROP TABLE projects;", "projects"},
        {"two tables dropped", "DROP TABLE tasks; DROP TABLE sync_meta;", "tasks, sync_meta"},
        {"a column dropped", "ALTER TABLE tags DROP COLUMN color;", "tags.color"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString(c.label).replace(' ', '_') + ".db");
        ASSERT_TRUE(QFile::copy(backup, path));
        {
            SqlConnection db = SqlConnection::open(path);
            db.executeScript(QString::fromUtf8(c.script));
        }
        EXPECT_EQ(failureOf(service.restoreFrom(path)), Reason::invalidFile) << c.label;
        // A missing table is named alone, a missing column as table.column; several are joined
        // with a comma and a space, as in "tasks, sync_meta".
        EXPECT_TRUE(lastError.contains(c.named)) << c.label << ": " << lastError.toStdString();
        EXPECT_EQ(lastCause, Cause::incomplete) << c.label;
        // The parts are named in the text the user sees too, in the interface's language.
        ASSERT_TRUE(last);
        // Reading through last is allowed only after the ASSERT_TRUE above. The names are
        // arguments of the text, so they appear untranslated in the German sentence.
        const QString shown = last->text(lookupL10n("de"));
        EXPECT_TRUE(shown.startsWith("Der Datenbank fehlen Teile des Quillora-Speichers: ")) << shown.toStdString();
        EXPECT_TRUE(shown.contains(c.named)) << c.label << ": " << shown.toStdString();
        EXPECT_TRUE(liveDatabaseWorks()) << c.label;
    }
    EXPECT_FALSE(QFileInfo::exists(preImport()));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).filter(".quillora_restore").size(), 0);
}

// The notes table of the first release.
const QString kFirstReleaseNotes = QStringLiteral(
    "CREATE TABLE notes (id TEXT NOT NULL, user_id TEXT NULL, status TEXT NOT NULL DEFAULT 'local_only', "
    "title TEXT NULL, transcript_raw TEXT NULL, transcript_clean TEXT NULL, summary_short TEXT NULL, "
    "audio_path TEXT NOT NULL DEFAULT '', duration_ms INTEGER NOT NULL DEFAULT 0, "
    "is_transcribed INTEGER NOT NULL DEFAULT 0, is_pinned INTEGER NOT NULL DEFAULT 0, "
    "is_archived INTEGER NOT NULL DEFAULT 0, recorded_at INTEGER NOT NULL DEFAULT 0, "
    "created_at INTEGER NOT NULL DEFAULT 0, updated_at INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (id))");

// An older file is upgraded at the next start: it is taken when that upgrade can run,
// and refused when it could not (the application would not start again).
TEST_F(DatabaseBackupTest, OlderSchemaBackupIsAcceptedWhenItCanBeUpgraded) {
    QTemporaryDir dir;
    const auto oldFile = [&](const QString& name, const QString& notesTable) {
        const QString path = dir.filePath(name);
        SqlConnection db = SqlConnection::open(path);
        db.executeScript(notesTable + "; INSERT INTO notes (id, title) VALUES ('old', 'x');");
        db.setUserVersion(1);
        return path;
    };
    const QString firstRelease = oldFile("first.db", kFirstReleaseNotes);
    // Also version 1, but without columns such as created_at and audio_path: the version number
    // cannot tell the two files apart, so the upgrade has to be tried.
    const QString stripped = oldFile("stripped.db", "CREATE TABLE notes (id TEXT PRIMARY KEY, title TEXT)");

    EXPECT_EQ(failureOf(service.restoreFrom(stripped)), Reason::invalidFile);
    EXPECT_TRUE(lastError.startsWith("The database cannot be upgraded: ")) << lastError.toStdString();
    EXPECT_EQ(lastCause, Cause::notUpgradable);
    EXPECT_TRUE(liveDatabaseWorks());
    // Neither the staged copy nor the upgrade's probe is left behind.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).filter(".quillora_restore").size(), 0);

    awaitTask(service.restoreFrom(firstRelease));
    EXPECT_EQ(noteIds(t.path()), QStringList{"old"});
    SqlConnection restored = SqlConnection::open(t.path());
    EXPECT_EQ(restored.userVersion(), 1);  // upgraded by the next start, not by the check
}

QMap<QString, QString> settingsOf(const QString& file) {
    SqlConnection db = SqlConnection::open(file);
    return SettingsDao::getAllSettings(db);
}

// A backup never decides where this device connects or what it loads: its machine-bound
// rows give way to this device's own, a row this device lacks stays absent, and every
// other setting and all data come from the backup. The picked file and the copy of the
// current data beside the store are left as they are.
TEST_F(DatabaseBackupTest, RestoreKeepsThisDevicesMachineBoundRowsAndTakesTheRestFromTheBackup) {
    using M = MachineBoundSettings;
    const QMap<QString, QString> device{{M::openAiBaseUrl, "http://127.0.0.1:4001"},
                                        {M::backendUrl, "https://backend.device.example"},
                                        {M::backendAnonKey, "device-anon-key"},
                                        {M::parakeetRuntimeSha256, QString(64, QLatin1Char('a'))}};
    for (auto it = device.cbegin(); it != device.cend(); ++it)
        t.execute("INSERT INTO app_settings (key, value) VALUES (?, ?)", {it.key(), it.value()});
    // Not machine-bound, so this value must give way: sk before the restore, de after it, and sk
    // in the pre-import copy.
    t.execute("INSERT INTO app_settings (key, value) VALUES ('default_language', 'sk')");

    QTemporaryDir dir;
    const QString backup = dir.filePath("shared.db");
    {
        TestDatabase other;
        // The backup brings a row for every machine-bound key, each with a value different from
        // the device's, so a row that slips through shows up in the comparison.
        for (const QString& key : M::keys())
            other.execute("INSERT INTO app_settings (key, value) VALUES (?, ?)", {key, QStringLiteral("http://127.0.0.1:9/") + key});
        other.execute("INSERT INTO app_settings (key, value) VALUES ('default_language', 'de')");
        other.execute("INSERT INTO notes (id, title) VALUES ('shared', 'From the backup')");
        // QFile::copy takes the main file alone; without this checkpoint, rows still in the
        // write-ahead log would be missing from the backup.
        awaitTask(other.db().checkpoint());
        ASSERT_TRUE(QFile::copy(other.path(), backup));
    }
    const QMap<QString, QString> brought = settingsOf(backup);
    // Guards the test itself: if the file lacked machine-bound rows, the checks below could pass
    // without proving anything.
    ASSERT_EQ(M::of(brought).size(), M::keys().size());

    awaitTask(service.restoreFrom(backup));

    const QMap<QString, QString> restored = settingsOf(t.path());
    // Compared as a whole: the device's four values are kept and no fifth machine-bound row has
    // come in from the backup.
    EXPECT_EQ(settingsRowsText(M::of(restored)), settingsRowsText(device));
    EXPECT_FALSE(restored.contains(M::whisperLibraryPath)) << "a row this device lacks is not taken from the file";
    EXPECT_EQ(restored.value("default_language"), "de");
    EXPECT_EQ(noteIds(t.path()), QStringList{"shared"});
    EXPECT_EQ(settingsRowsText(settingsOf(backup)), settingsRowsText(brought));
    EXPECT_EQ(settingsOf(preImport()).value("default_language"), "sk");
    EXPECT_EQ(settingsRowsText(M::of(settingsOf(preImport()))), settingsRowsText(device));
}

// A file from before the settings table had its rows in none: this device's rows go
// into a new one, and the file is still upgraded by the next start as before.
TEST_F(DatabaseBackupTest, AnOldBackupWithoutSettingsGetsThisDevicesRows) {
    // This is the only settings row expected in the restored file, as the old file has no
    // app_settings table to bring others.
    t.execute("INSERT INTO app_settings (key, value) VALUES (?, ?)",
              {MachineBoundSettings::anthropicBaseUrl, QStringLiteral("http://127.0.0.1:4002")});
    QTemporaryDir dir;
    const QString old = dir.filePath("first.db");
    {
        SqlConnection db = SqlConnection::open(old);
        db.executeScript(kFirstReleaseNotes + "; INSERT INTO notes (id, title) VALUES ('old', 'x');");
        db.setUserVersion(1);
    }
    awaitTask(service.restoreFrom(old));
    // Still 1: adding the settings table must not raise the version, or the next start could skip
    // upgrade steps the file needs.
    EXPECT_EQ(SqlConnection::open(t.path()).userVersion(), 1);
    EXPECT_EQ(settingsRowsText(settingsOf(t.path())),
              settingsRowsText({{MachineBoundSettings::anthropicBaseUrl, QStringLiteral("http://127.0.0.1:4002")}}));

    // Opening the store upgrades a file that already has a settings table; the row put there and
    // the old note must both survive that.
    AppDatabase reopened([this] { return t.path(); });
    EXPECT_EQ(awaitTask(reopened.getSetting(MachineBoundSettings::anthropicBaseUrl)), "http://127.0.0.1:4002");
    EXPECT_EQ(awaitTask(reopened.getNoteById("old"))->title, "x");
}

}  // namespace
}  // namespace quillora::test
