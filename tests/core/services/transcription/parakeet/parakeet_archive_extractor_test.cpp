// Unpacking release archives: what is written, and what is refused.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/services/transcription/parakeet/parakeet_archive_extractor.h"
#include "core/services/transcription/parakeet_exception.h"
#include "parakeet_test_archives.h"

namespace quillora::test {
namespace {

using Entry = ParakeetTestArchives::Entry;

// Gives each test its own temporary folder and turns the extractor's exceptions into values. A
// test builds an archive in memory, passes it to extract(), and then looks at the returned text,
// at cause and at the files on disk.
class ParakeetArchiveExtractorTest : public ::testing::Test {
protected:
    QString writeArchive(const QByteArray& bytes) {
        const QString path = dir.filePath("a.tar.bz2.part");
        QFile file(path);
        // Truncation matters because tests call this several times with the same path, and a
        // shorter archive must not keep the tail of a longer one.
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return path;
    }
    // The failure text of unpacking `bytes` into "out", or empty; its cause is kept.
    QString extract(const QByteArray& bytes) {
        // Cleared first, so that a cause left by an earlier case cannot satisfy the check of the
        // next one.
        cause.reset();
        try {
            ParakeetArchiveExtractor::extract(writeArchive(bytes), target());
        } catch (const ParakeetException& e) {
            cause = e.cause();
            return e.message();
        }
        return {};
    }
    // Two levels below the temporary folder and not created beforehand. The depth lets entries
    // that climb out land in places the test can inspect and that are removed with the folder.
    QString target() const { return dir.filePath("root/out"); }

    QTemporaryDir dir;
    std::optional<ParakeetException::Cause> cause;
};

// Backslashes count as separators, and "." and empty parts are dropped, so "./" is the target
// itself. A ".." part is refused even where the result would stay inside, as in "a/..", but a name
// that merely begins with two dots is allowed. Absolute paths, server shares, drive letters and
// the empty name are refused.
TEST(ParakeetSafePathTest, EntryNamesStayBelowTheTarget) {
    struct Case {
        QString name;
        QString path;  // empty: refused
    } cases[] = {
        {"a/b.txt", "/t/a/b.txt"},       {"./a//b.txt", "/t/a/b.txt"},   {"a\\b.txt", "/t/a/b.txt"},
        {"./", "/t"},                    {"../x", ""},                    {"a/../../x", ""},
        {"a/..", ""},                    {"/etc/passwd", ""},             {"\\\\server\\share", ""},
        {"C:/Windows/x.dll", ""},        {"", ""},                        {"..hidden/ok", "/t/..hidden/ok"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParakeetArchiveExtractor::safeTargetPath("/t", c.name), c.path) << c.name.toStdString();
}

TEST_F(ParakeetArchiveExtractorTest, WritesFoldersAndFilesWithTheirModes) {
    const QString failure = extract(ParakeetTestArchives::tarBz2(
        {{"pkg/", {}, Entry::Kind::directory}, {"pkg/bin/tool", "#!/bin/sh\n", Entry::Kind::file, 0755},
         {"pkg/data.txt", "data", Entry::Kind::file, 0644}, {"pkg/empty", {}, Entry::Kind::file}}));

    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    QFile data(target() + "/pkg/data.txt");
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    EXPECT_EQ(data.readAll(), "data");
    // Mode 0755 must survive unpacking, or the tool could not be started; the 0644 file shows that
    // the bit is not simply set for everything.
    EXPECT_TRUE(QFileInfo(target() + "/pkg/bin/tool").isExecutable());
    EXPECT_FALSE(QFileInfo(target() + "/pkg/data.txt").isExecutable());
    EXPECT_EQ(QFileInfo(target() + "/pkg/empty").size(), 0);
    // The decompressed tar lies beside the archive under its name plus ".tar" and must be gone
    // after a success too.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a.tar.bz2.part.tar")));
}

TEST_F(ParakeetArchiveExtractorTest, EntriesThatClimbOutAreRefused) {
    struct Case {
        QString name;
        // Counted from root/out: one ".." leads to root/escape.txt. In the second case the first
        // ".." only cancels pkg, and the other two lead up to the temporary folder itself.
        QString escaped;  // where the file would land outside the target
    } cases[] = {
        {"../escape.txt", "root/escape.txt"},
        {"pkg/../../../escape2.txt", "escape2.txt"},
    };
    for (const Case& c : cases) {
        // A harmless entry comes first, so the refusal has to work in the middle of an archive and
        // not just on its first entry.
        const QString failure = extract(ParakeetTestArchives::tarBz2({{"pkg/ok.txt", "ok"}, {c.name, "bad"}}));
        EXPECT_EQ(failure, "Archive entry outside the target folder: " + c.name);
        EXPECT_EQ(cause, ParakeetException::Cause::archiveDamaged) << c.name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(c.escaped))) << c.name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("a.tar.bz2.part.tar")));
    }
    // Points into the temporary folder, so a file written there by mistake would be found by the
    // check and cleaned up.
    const QString absolute = dir.filePath("absolute.txt");
    EXPECT_EQ(extract(ParakeetTestArchives::tarBz2({{absolute, "bad"}})),
              "Archive entry outside the target folder: " + absolute);
    EXPECT_FALSE(QFileInfo::exists(absolute));
}

// A link is skipped without an error, and the entries after it are still unpacked.
TEST_F(ParakeetArchiveExtractorTest, LinksAreLeftOut) {
    const QString outside = dir.filePath("secret.txt");
    QFile secret(outside);
    secret.open(QIODevice::WriteOnly);
    secret.write("secret");
    secret.close();

    // A link followed by a file of the link's name would write through the link if it were made.
    const QString failure = extract(ParakeetTestArchives::tarBz2(
        {{"pkg/link", outside.toUtf8(), Entry::Kind::symlink}, {"pkg/real.txt", "real"}}));

    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    // Asked separately because exists() follows links and would also be false for a link whose
    // destination is gone.
    EXPECT_FALSE(QFileInfo(target() + "/pkg/link").isSymLink());
    EXPECT_FALSE(QFileInfo::exists(target() + "/pkg/link"));
    EXPECT_TRUE(QFileInfo::exists(target() + "/pkg/real.txt"));
    secret.open(QIODevice::ReadOnly);
    EXPECT_EQ(secret.readAll(), "secret");
}

TEST_F(ParakeetArchiveExtractorTest, DamagedArchivesFailAndLeaveNoTar) {
    QByteArray noise;
    quint32 seed = 1;
    // A fixed seed gives the same bytes on every run, and the 32-bit product wraps around by
    // definition. The top byte is taken from each step; the first is 0x41. Such noise hardly
    // compresses, so half of the archive is still long and ends inside the data.
    for (int i = 0; i < 200000; ++i) noise.append(char((seed = seed * 1103515245u + 12345u) >> 24));
    const QByteArray good = ParakeetTestArchives::tarBz2({{"pkg/data.bin", noise}});
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"not bzip2", QByteArray("plain text, not an archive at all")},
        {"cut in half", good.left(good.size() / 2)},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases) {
        // The wording is left open here; what callers can rely on is the cause archiveDamaged, for
        // an empty file as well as for a cut one.
        EXPECT_FALSE(extract(c.bytes).isEmpty()) << c.name;
        EXPECT_EQ(cause, ParakeetException::Cause::archiveDamaged) << c.name;
        // The decompressor may already have written part of the tar when the damage shows, so the
        // cleanup has to happen on the failure path as well.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("a.tar.bz2.part.tar"))) << c.name;
    }
}

}  // namespace
}  // namespace quillora::test
