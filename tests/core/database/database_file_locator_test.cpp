/*
 * Checks which database path the locator hands out, and what it leaves on disk, for the
 * combinations of files a start can find. Most cases are rows of kRows: each row fills a temporary
 * pair of folders, may make one copy step fail, and states the expected path or error, the content
 * of the database and whether the migrated marker exists. One parameterised test runs them all and
 * also checks that the legacy file is unchanged and no working files remain. The single tests
 * below it cover what a row cannot express, such as two starts in a row, companion files and
 * storage that cannot be used.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/database/database_file_locator.h"
#include "core/database/file_system_exception.h"

namespace quillora::test {
namespace {

// A support and a documents folder; S/D/M/G/L as the file names the locator uses.
struct Folders {
    // Has to stay the first member: support and documents are built from it, and members are
    // initialised in the order of their declaration.
    QTemporaryDir root;
    QString support = root.filePath("support");
    QString documents = root.filePath("documents");
    // Same file name as l(), in the other folder, so a mix-up of the two shows in the folder
    // alone.
    QString d() const { return support + "/quillora.db"; }
    QString m() const { return support + "/.quillora_db_migrated"; }
    QString g() const { return support + "/.quillora_db_migrating"; }
    QString l() const { return documents + "/quillora.db"; }

    // Both folders exist by default; a setup that needs one missing removes it again.
    Folders() {
        QDir().mkpath(support);
        QDir().mkpath(documents);
    }
};

// ASSERT_TRUE needs a void function and leaves just this one, not the calling test. The file is
// closed by its destructor, so the content is on disk when the call returns.
void write(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// "<missing>" tells a file that cannot be opened from an empty one. A folder under that name gives
// the same text, since it cannot be opened for reading as a file.
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The outcome of one call: the path in the support folder, the path of the legacy file, or an
// exception.
enum class Returns { database, legacy, error };

struct Row {
    const char* name;
    std::function<void(Folders&)> setup;
    const char* failingStep;  // a copy step made to fail, or nullptr
    Returns returns;
    const char* error;        // expected message when Returns::error
    const char* database;     // expected content of D afterwards, or "<missing>"
    bool migrated;            // M exists afterwards
};

// An existing database is returned with its content untouched whatever the markers say; the
// migrated marker is added unless an unexplained legacy file lies beside it. Without a database, a
// legacy file is copied. If that copy fails, the legacy path is returned, except when the marker
// says the migration was already done: then it is an error, because going back to the old file
// could hide newer data. The names must stay distinct after the conversion to test names below.
const QList<Row> kRows{
    {"present, migrated", [](Folders& f) { write(f.d(), "current"); write(f.m(), "migrated\n"); write(f.l(), "old"); },
     nullptr, Returns::database, nullptr, "current", true},
    {"present, migrating and migrated", [](Folders& f) { write(f.d(), "current"); write(f.g(), "migrating\n"); write(f.m(), "migrated\n"); },
     nullptr, Returns::database, nullptr, "current", true},
    {"present, copy renamed but not marked", [](Folders& f) { write(f.d(), "copied"); write(f.g(), "migrating\n"); write(f.l(), "copied"); },
     nullptr, Returns::database, nullptr, "copied", true},
    {"present, no markers, no legacy", [](Folders& f) { write(f.d(), "fresh"); },
     nullptr, Returns::database, nullptr, "fresh", true},
    {"present, no markers, documents folder missing", [](Folders& f) {
         // A documents folder that does not exist counts as searched and empty, so the marker is
         // written all the same.
         write(f.d(), "fresh");
         QDir(f.documents).removeRecursively();
     }, nullptr, Returns::database, nullptr, "fresh", true},
    {"present, no markers, only look-alikes in documents", [](Folders& f) {
         // Neither a name in other case nor a file in a subfolder is the legacy database. If one
         // of them counted, the marker would be held back as in the row with a legacy file
         // present.
         write(f.d(), "fresh");
         write(f.documents + "/Quillora.db", "case");
         QDir().mkpath(f.documents + "/sub");
         write(f.documents + "/sub/quillora.db", "nested");
     }, nullptr, Returns::database, nullptr, "fresh", true},
    {"present, no markers, legacy present", [](Folders& f) { write(f.d(), "current"); write(f.l(), "old"); },
     nullptr, Returns::database, nullptr, "current", false},
    {"absent, copy interrupted before the move", [](Folders& f) {
         // Leftovers of a copy that stopped halfway. The copy has to start again from the legacy
         // file, and the old "-wal" has to go: the legacy file has none, and SQLite would look for
         // one under this name next to the new copy.
         write(f.l(), "legacy");
         write(f.g(), "migrating\n");
         write(f.d() + ".migrating", "half");
         write(f.d() + ".migrating-shm", "half-shm");
         write(f.d() + "-wal", "moved-wal");
     }, nullptr, Returns::database, nullptr, "legacy", true},
    {"absent, migrated, legacy present", [](Folders& f) { write(f.m(), "migrated\n"); write(f.l(), "legacy"); },
     nullptr, Returns::database, nullptr, "legacy", true},
    {"absent, migrated, no legacy", [](Folders& f) { write(f.m(), "migrated\n"); },
     nullptr, Returns::error, "The migrated Quillora database and its recovery copy are missing", "<missing>", true},
    {"absent, migrated, restore fails", [](Folders& f) { write(f.m(), "migrated\n"); write(f.l(), "legacy"); },
     "copy", Returns::error, "The migrated Quillora database could not be restored safely", "<missing>", true},
    {"absent, legacy present", [](Folders& f) { write(f.l(), "legacy"); },
     nullptr, Returns::database, nullptr, "legacy", true},
    {"absent, legacy copy fails", [](Folders& f) { write(f.l(), "legacy"); },
     "copy", Returns::legacy, nullptr, "<missing>", false},
    {"absent, legacy move fails after the migrating marker", [](Folders& f) { write(f.l(), "legacy"); },
     "move", Returns::legacy, nullptr, "<missing>", false},
    {"absent, migrated marker cannot be written", [](Folders& f) { write(f.l(), "legacy"); },
     "mark-migrated", Returns::legacy, nullptr, "<missing>", false},
    {"absent, nothing at all", [](Folders&) {},
     nullptr, Returns::database, nullptr, "<missing>", false},
    {"absent, only look-alikes in documents", [](Folders& f) {
         // With look-alikes alone it is a first start: the path is handed out, but no file and no
         // marker are created yet.
         write(f.documents + "/Quillora.db", "case");
         QDir().mkpath(f.documents + "/sub");
         write(f.documents + "/sub/quillora.db", "nested");
     }, nullptr, Returns::database, nullptr, "<missing>", false},
    {"absent, a folder named like the database", [](Folders& f) { QDir().mkpath(f.l()); },
     nullptr, Returns::database, nullptr, "<missing>", false},
    {"absent, documents folder missing", [](Folders& f) { QDir(f.documents).removeRecursively(); },
     nullptr, Returns::database, nullptr, "<missing>", false},
};

class LocatorStates : public ::testing::TestWithParam<Row> {};

// Runs one row from setup to comparison. The locator is called once, so each row describes a
// single start.
TEST_P(LocatorStates, ResolvesTheState) {
    const Row& row = GetParam();
    Folders f;
    row.setup(f);
    // Taken after the setup and before the call, as the reference for the check that the legacy
    // file was only read.
    const QByteArray legacyBefore = read(f.l());
    DatabaseFileLocator::Options options;
    options.supportDirectory = [&] { return f.support; };
    options.documentsDirectory = [&] { return f.documents; };
    // The hook is called with the name of a step and makes it fail by throwing, like a full disk
    // would. Rows without a failing step leave it unset.
    if (row.failingStep) {
        const QString failing = QString::fromLatin1(row.failingStep);
        options.beforeCopyStep = [failing](const QString& step) {
            if (step == failing) throw FileSystemException("disk full");
        };
    }
    DatabaseFileLocator locator(options);

    QString returned;
    QString error;
    try {
        returned = locator.getQuilloraDatabaseFile();
    } catch (const FileSystemException& e) {
        // The message is for the user, so the exception must not carry a file path.
        error = e.message();
        EXPECT_TRUE(e.path().isEmpty());
    }
    // Neither outcome can pass for the other: after an exception returned is still empty and
    // matches no path, and without one error is empty and matches no message.
    switch (row.returns) {
    case Returns::database: EXPECT_EQ(returned.toStdString(), f.d().toStdString()); break;
    case Returns::legacy: EXPECT_EQ(returned.toStdString(), f.l().toStdString()); break;
    case Returns::error: EXPECT_EQ(error.toStdString(), row.error); break;
    }
    EXPECT_EQ(read(f.d()).toStdString(), row.database);
    EXPECT_EQ(QFile::exists(f.m()), row.migrated);
    if (row.migrated && row.returns != Returns::error) {
        EXPECT_EQ(read(f.m()), "migrated\n");
    }
    // The migrating marker and the half copy have to be gone after success, fallback and error
    // alike, or the next start would find a migration that seems to be under way.
    EXPECT_FALSE(QFile::exists(f.g()));
    EXPECT_FALSE(QFile::exists(f.d() + ".migrating"));
    EXPECT_EQ(read(f.l()), legacyBefore);
    // No probe or temporary marker is left behind.
    for (const auto& name : QDir(f.support).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.contains("probe") || name.contains(".tmp_")) << name.toStdString();
    // In these rows the database was copied from a legacy file without companions, so a "-shm" or
    // "-wal" beside it could only be a leftover.
    if (QString(row.database) == "legacy") {
        EXPECT_FALSE(QFile::exists(f.d() + "-shm"));
        EXPECT_FALSE(QFile::exists(f.d() + "-wal"));
    }
}

// GoogleTest allows letters, digits and underscores in these names: "present, migrated" becomes
// "present__migrated". The cast is needed because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(EveryState, LocatorStates, ::testing::ValuesIn(kRows), [](const auto& info) {
    std::string name;
    for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

// The lambdas keep a reference to the folders, which therefore have to outlive the locator. Each
// call makes a new one, like a new start of the program that knows nothing but the files.
DatabaseFileLocator locatorFor(const Folders& f) {
    DatabaseFileLocator::Options options;
    options.supportDirectory = [&f] { return f.support; };
    options.documentsDirectory = [&f] { return f.documents; };
    return DatabaseFileLocator(options);
}

// The first start finds a database and no legacy file and writes the marker. After the loss, that
// marker is all that tells this state from a first start, for which the same path would be
// returned and a new, empty database created.
TEST(Locator, ADatabaseLostAfterAStartWithoutLegacyFileIsReportedNotRecreated) {
    Folders f;
    write(f.d(), "notes");
    EXPECT_EQ(locatorFor(f).getQuilloraDatabaseFile(), f.d());
    EXPECT_EQ(read(f.m()), "migrated\n");

    QFile::remove(f.d());
    try {
        locatorFor(f).getQuilloraDatabaseFile();
        ADD_FAILURE() << "a lost database was handed out to be created anew";
    } catch (const FileSystemException& e) {
        EXPECT_EQ(e.message(), "The migrated Quillora database and its recovery copy are missing");
    }
    EXPECT_FALSE(QFile::exists(f.d()));
}

TEST(Locator, NoMarkerWhileTheDocumentsFolderCannotBeSearched) {
    Folders f;
    write(f.d(), "notes");
    DatabaseFileLocator::Options options;
    options.supportDirectory = [&] { return f.support; };
    // An empty path stands for a documents folder that cannot be determined. Unlike a missing
    // folder it proves nothing about a legacy file, so the database is used but the marker is held
    // back.
    options.documentsDirectory = [] { return QString(); };
    EXPECT_EQ(DatabaseFileLocator(options).getQuilloraDatabaseFile(), f.d());
    EXPECT_FALSE(QFile::exists(f.m()));
}

TEST(Locator, CopiesTheCompanionsThatExist) {
    Folders f;
    write(f.l(), "legacy");
    // One companion without the other: the "-wal" has to come along, since it can hold changes not
    // yet in the main file, and no "-shm" may be made up.
    write(f.l() + "-wal", "legacy-wal");
    EXPECT_EQ(locatorFor(f).getQuilloraDatabaseFile(), f.d());
    EXPECT_EQ(read(f.d() + "-wal"), "legacy-wal");
    EXPECT_FALSE(QFile::exists(f.d() + "-shm"));

    Folders both;
    write(both.l(), "legacy");
    write(both.l() + "-wal", "w");
    write(both.l() + "-shm", "s");
    EXPECT_EQ(locatorFor(both).getQuilloraDatabaseFile(), both.d());
    EXPECT_EQ(read(both.d() + "-wal"), "w");
    EXPECT_EQ(read(both.d() + "-shm"), "s");
    // The legacy companions are copied, not moved, so the old set stays complete.
    EXPECT_EQ(read(both.l() + "-wal"), "w");
}

TEST(Locator, AMarkerThatCannotBeRemovedFailsTheMigration) {
    Folders f;
    write(f.l(), "legacy");
    DatabaseFileLocator::Options options;
    options.supportDirectory = [&] { return f.support; };
    options.documentsDirectory = [&] { return f.documents; };
    // Acts at the move, when the migrating marker is already on disk. The subfolder keeps the
    // marker from being removed as an empty folder as well.
    options.beforeCopyStep = [&](const QString& step) {
        if (step != "move") return;
        // The migrating marker turns into a folder that cannot be deleted as a file.
        QFile::remove(f.g());
        QDir().mkpath(f.g() + "/inside");
        // On its own this failure ends in a fallback to the legacy path, as the "move" row above
        // shows. Here the cleanup fails too, and a marker that stays behind has to turn the result
        // into an error.
        throw FileSystemException("disk full");
    };
    try {
        DatabaseFileLocator(options).getQuilloraDatabaseFile();
        FAIL();
    } catch (const FileSystemException& e) {
        EXPECT_EQ(e.message(), "Quillora database migration could not be completed safely");
    }
    EXPECT_FALSE(QFile::exists(f.d()));
}

TEST(Locator, UnusableStorageFails) {
    Folders f;
    // A folder cannot be created below a plain file, which makes the storage unusable even for
    // root, where permission bits would not.
    write(f.root.filePath("blocker"), "x");
    DatabaseFileLocator::Options options;
    options.supportDirectory = [&] { return f.root.filePath("blocker") + "/support"; };
    options.documentsDirectory = [&] { return f.documents; };
    try {
        DatabaseFileLocator(options).getQuilloraDatabaseFile();
        FAIL();
    } catch (const FileSystemException& e) {
        EXPECT_EQ(e.message(), "Quillora application storage is unavailable");
    }
}

TEST(Locator, UnreadableDocumentsFailOnlyWithoutADatabase) {
    Folders f;
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
    // Takes away all rights, so the folder exists but cannot be listed.
    QFile::setPermissions(f.documents, QFileDevice::Permissions());
    // Without a database the answer matters: taking "cannot look" for "nothing there" would start
    // an empty database while the old notes may still exist.
    try {
        locatorFor(f).getQuilloraDatabaseFile();
        ADD_FAILURE() << "an unreadable documents folder passed without a database";
    } catch (const FileSystemException& e) {
        EXPECT_EQ(e.message(), "Cannot verify whether a legacy Quillora database exists");
    }
    // With a database in place the legacy search no longer decides the path, and the same
    // unreadable folder is no obstacle.
    write(f.d(), "db");
    EXPECT_EQ(locatorFor(f).getQuilloraDatabaseFile(), f.d());
    // Gives the rights back so that the temporary folder can be listed and removed at the end.
    QFile::setPermissions(f.documents, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace
}  // namespace quillora::test
