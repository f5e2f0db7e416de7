/*
 * Checks where the application keeps its recordings and logs, and how a stored recording path is
 * found again after the file has moved. Each test works in its own temporary folder, which the
 * fixture puts in place of the platform's application support and documents folders. Directories
 * are taken from support first and from documents if that fails. A lookup tries the stored path
 * itself, then searches the known folders by file name, and reports found, missing, ambiguous or
 * unavailable. The resolver's tasks are waited for, so each check runs on a finished result.
 */
#include "core/storage/app_storage_directory_resolver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/task_waiter.h"

using quillora::test::TaskWaiter;

#include "core/storage/platform_directories.h"
#include "core/storage/storage_directory_error.h"

using quillora::AppStorageDirectoryResolver;
using quillora::ExistingAudioStatus;
using quillora::PlatformDirectories;

namespace {

class ResolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        support = root.filePath(QStringLiteral("support"));
        documents = root.filePath(QStringLiteral("documents"));
        // Only the documents folder is created. The support folder is left for the resolver to
        // make, which the first test relies on.
        QDir().mkpath(documents);
        PlatformDirectories::overrideApplicationSupport(support);
        PlatformDirectories::overrideDocuments(documents);
    }
    void TearDown() override {
        // The overrides are static and outlast the fixture, so they are emptied here. Otherwise a
        // later test would be sent to a folder that is deleted along with root.
        PlatformDirectories::overrideApplicationSupport({});
        PlatformDirectories::overrideDocuments({});
    }
    static QString touch(const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        // EXPECT is needed here: GoogleTest's ASSERT returns without a value and so does not
        // compile in a function that returns a string.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("audio");
        return path;
    }
    // A folder that cannot be listed even by root: a link that points at itself.
    static void makeUnreadable(const QString& path) { ASSERT_TRUE(QFile::link(path, path)); }
    quillora::ExistingAudioResolution resolve(const QString& stored) {
        return TaskWaiter::wait(resolver.resolveExistingAudio(stored));
    }

    QTemporaryDir root;
    QString support;
    QString documents;
    AppStorageDirectoryResolver resolver;
};

TEST_F(ResolverTest, DirectoriesPreferApplicationSupportAndLeaveNoProbe) {
    const QString audio = TaskWaiter::wait(resolver.audioDirectory());
    EXPECT_EQ(audio, support + QStringLiteral("/recordings"));
    EXPECT_EQ(TaskWaiter::wait(resolver.crashLogDirectory()), support + QStringLiteral("/logs"));
    // Hidden entries are listed too, so a probe file whose name starts with a dot would also be
    // noticed.
    EXPECT_TRUE(QDir(audio).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(ResolverTest, FallsBackToDocumentsAndFailsWhenNeitherIsWritable) {
    // A regular file in the way makes the support directory impossible to create.
    touch(root.filePath(QStringLiteral("blocker")));
    // The path runs through a regular file, so creating it fails whatever rights the user has.
    // Removing write permission would not stop a test that runs as root.
    PlatformDirectories::overrideApplicationSupport(root.filePath(QStringLiteral("blocker/support")));
    EXPECT_EQ(TaskWaiter::wait(resolver.crashLogDirectory()), documents + QStringLiteral("/logs"));

    // With both places blocked there is nothing left to fall back to, and the resolver reports
    // this by throwing instead of returning an empty path.
    PlatformDirectories::overrideDocuments(root.filePath(QStringLiteral("blocker/documents")));
    try {
        TaskWaiter::wait(resolver.audioDirectory());
        FAIL() << "expected a StorageDirectoryError";
    } catch (const quillora::StorageDirectoryError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("No writable Quillora application directory is available: ")))
            << e.what();
    }
}

TEST_F(ResolverTest, StoredPathThatExistsIsFoundWhereItIs) {
    const QString file = root.filePath(QStringLiteral("elsewhere/a.m4a"));
    touch(file);
    touch(support + QStringLiteral("/recordings/a.m4a"));  // a second copy does not matter
    // The stored path is tried before any search by name. If the folders were searched as well,
    // the copy in recordings would make two matches of this one.
    const auto result = resolve(file);
    EXPECT_EQ(result.status, ExistingAudioStatus::found);
    EXPECT_EQ(result.file.toStdString(), file.toStdString());
}

TEST_F(ResolverTest, MovedFileIsFoundByNameIgnoringCase) {
    const QString file = touch(documents + QStringLiteral("/quillora_recordings/Note.M4A"));
    // Only the last part of the stored path counts, and backslashes separate parts on every
    // platform. This gives "note.m4a", which matches Note.M4A although the case differs.
    const auto result = resolve(QStringLiteral("C:\\Users\\old\\Documents\\recordings\\note.m4a"));
    EXPECT_EQ(result.status, ExistingAudioStatus::found);
    EXPECT_EQ(result.file.toStdString(), file.toStdString());
}

TEST_F(ResolverTest, OutcomesOfTheLookup) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString stored;
        ExistingAudioStatus expected;
    };
    // The rows share one root and run in this order, so what one row creates is still there for
    // the next. Each row that creates files uses a file name of its own to keep its matches apart.
    const Case cases[] = {
        {"trailing slash", [] {}, QStringLiteral("/x/recordings/"), ExistingAudioStatus::missing},
        {"trailing backslash", [] {}, QStringLiteral("C:\\x\\"), ExistingAudioStatus::missing},
        {"nowhere, absent folders skipped", [] {}, QStringLiteral("/gone/b.m4a"), ExistingAudioStatus::missing},
        {"a directory of that name is no file",
         [this] { QDir().mkpath(support + QStringLiteral("/recordings/c.m4a")); }, QStringLiteral("/gone/c.m4a"),
         ExistingAudioStatus::missing},
        {"two folders", [this] {
             touch(documents + QStringLiteral("/d.m4a"));
             touch(documents + QStringLiteral("/recordings/d.m4a"));
             // Two matches are already ambiguous, so the folder that cannot be read does not
             // change the outcome to unavailable.
             makeUnreadable(documents + QStringLiteral("/quillora_recordings"));
         }, QStringLiteral("/gone/d.m4a"), ExistingAudioStatus::ambiguous},
        {"one match beside an unreadable folder", [this] {
             // The link left by the row before has to go first, because QFile::link fails when the
             // name is already taken.
             QFile::remove(documents + QStringLiteral("/quillora_recordings"));
             makeUnreadable(documents + QStringLiteral("/quillora_recordings"));
             // A single match is not enough while a folder cannot be listed: a second copy could
             // lie in there, so the result is unavailable and not found.
             touch(support + QStringLiteral("/recordings/e.m4a"));
         }, QStringLiteral("/gone/e.m4a"), ExistingAudioStatus::unavailable},
    };
    for (const auto& c : cases) {
        // Run just before the lookup and not while the table is built, so that each row sees only
        // its own files and those of the rows before it.
        c.arrange();
        EXPECT_EQ(resolve(c.stored).status, c.expected) << c.name;
    }
}

TEST_F(ResolverTest, SameFileThroughTwoCandidatesCountsOnce) {
    // The current recordings folder is "recordings" in application support: both lead here.
    const QString file = touch(support + QStringLiteral("/recordings/f.m4a"));
    // Two of the searched places are the same folder here, so the file turns up twice. Counted by
    // path it must remain one match; counted per place it would be ambiguous.
    const auto result = resolve(QStringLiteral("/gone/f.m4a"));
    EXPECT_EQ(result.status, ExistingAudioStatus::found);
    EXPECT_EQ(result.file.toStdString(), file.toStdString());
}

TEST_F(ResolverTest, StatusTextNamesTheValue) {
    EXPECT_EQ(quillora::existingAudioStatusText(ExistingAudioStatus::ambiguous),
              QStringLiteral("ExistingAudioStatus.ambiguous"));
}

}  // namespace
