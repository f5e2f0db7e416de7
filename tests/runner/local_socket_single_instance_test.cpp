/*
 * Tests that one instance holds the claim on a directory and that later starts learn whether it
 * could show its window. A later claim contacts the first instance, whose activation handler runs
 * on its event loop and whose result decides the answer. The remaining tests cover a released
 * claim, a missing directory, and the choice of runtime directory from XDG_RUNTIME_DIR or a
 * private temporary folder.
 */
#include "linux/local_socket_single_instance.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillora::test {
namespace {

using Claim = SingleInstance::Claim;

// A later start blocks while it asks, so it runs on a thread while this (the instance's)
// thread keeps its event loop turning to answer.
Claim claimFromAnotherThread(const QString& directory) {
    // The async policy is required: a deferred task would run only in get(), on this thread, which
    // then could not answer it.
    auto later = std::async(std::launch::async, [directory] {
        LocalSocketSingleInstance instance(directory);
        return instance.claim();
    });
    // A wait of zero seconds only polls, so the event loop keeps turning between checks.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000));
    return later.get();
}

class LocalSocketSingleInstanceTest : public ::testing::Test {
protected:
    QTemporaryDir directory;
};

TEST_F(LocalSocketSingleInstanceTest, LaterStartGetsTheWindowAnswerOfTheInstance) {
    LocalSocketSingleInstance first(directory.path());
    ASSERT_EQ(first.claim(), Claim::acquired) << first.errorText();

    int activations = 0;
    first.setActivationHandler([&] {
        ++activations;
        return true;
    });
    EXPECT_EQ(claimFromAnotherThread(directory.path()), Claim::otherInstanceActivated);
    EXPECT_EQ(activations, 1);

    // Replaces the first handler. False means there was no window to show, and the later start is
    // still turned away.
    first.setActivationHandler([] { return false; });
    EXPECT_EQ(claimFromAnotherThread(directory.path()), Claim::otherInstanceWithoutWindow);
}

TEST_F(LocalSocketSingleInstanceTest, ClaimIsFreeAgainOnceTheInstanceIsGone) {
    {
        // Leaving the block destroys the instance, which must release the directory for the next
        // claim.
        LocalSocketSingleInstance first(directory.path());
        ASSERT_EQ(first.claim(), Claim::acquired);
    }
    LocalSocketSingleInstance next(directory.path());
    EXPECT_EQ(next.claim(), Claim::acquired) << next.errorText();
}

TEST_F(LocalSocketSingleInstanceTest, UnwritableDirectoryFailsWithAReason) {
    LocalSocketSingleInstance instance(directory.path() + QStringLiteral("/missing"));
    EXPECT_EQ(instance.claim(), Claim::failed);
    EXPECT_NE(instance.errorText().find("missing"), std::string::npos);
}

// Clears XDG_RUNTIME_DIR so that the fallback is reached, and removes that folder before and after
// each test. Its path holds the user id and must match the one runtimeDirectory builds.
class RuntimeDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
        fallback = QDir::tempPath() + QStringLiteral("/quillora-%1").arg(::getuid());
        QDir(fallback).removeRecursively();
    }
    void TearDown() override {
        // Removing a folder's contents needs write and search permission on it, so the owner's
        // rights are set first.
        QFile::setPermissions(fallback, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(fallback).removeRecursively();
        qputenv("XDG_RUNTIME_DIR", saved);
    }
    QByteArray saved;
    QString fallback;
};

TEST_F(RuntimeDirectoryTest, WithoutXdgRuntimeDirAPrivateTemporaryFolderIsMade) {
    QString error;
    EXPECT_EQ(LocalSocketSingleInstance::runtimeDirectory(&error), fallback) << error.toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(fallback).constData(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: full access for the owner and
    // none for others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(RuntimeDirectoryTest, AFallbackFolderOpenToOthersIsRefused) {
    // The folder exists beforehand with access for everyone, so it must be refused with an error,
    // not quietly used.
    ASSERT_TRUE(QDir().mkpath(fallback));
    ::chmod(QFile::encodeName(fallback).constData(), 0777);
    QString error;
    EXPECT_TRUE(LocalSocketSingleInstance::runtimeDirectory(&error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("not a private folder")));
}

TEST_F(RuntimeDirectoryTest, XdgRuntimeDirIsUsedWhenItExists) {
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    EXPECT_EQ(LocalSocketSingleInstance::runtimeDirectory(), runtime.path());
}

}  // namespace
}  // namespace quillora::test
