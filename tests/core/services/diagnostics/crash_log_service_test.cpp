/*
 * Runs the crash log against a real file in a temporary directory and reads that file back from
 * disk, so the checks rest on what was written. The fixture redirects the application support and
 * documents directories into the temporary one. Calls on the log return tasks, and the tests wait
 * for init() before they log anything. The size tests fill the file by hand up to the limit, then
 * let one entry through the service decide whether it is cut. The time stamp test needs no file.
 */
#include "core/services/diagnostics/crash_log_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/storage/app_storage_directory_resolver.h"
#include "core/storage/platform_directories.h"
#include "support/task_waiter.h"

using quillora::CrashLogService;
using quillora::PlatformDirectories;
using quillora::test::TaskWaiter;

namespace {

// Takes three fraction digits or six, so both .042 and .042007 match. It has no anchors; each
// pattern built from it adds its own.
const QString kStamp = QStringLiteral(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?)");

class CrashLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformDirectories::overrideApplicationSupport(root.filePath(QStringLiteral("support")));
        PlatformDirectories::overrideDocuments(root.filePath(QStringLiteral("documents")));
    }
    void TearDown() override {
        // The overrides are static and outlive the fixture. Left in place, they would point a
        // later test at a directory that is already deleted.
        PlatformDirectories::overrideApplicationSupport({});
        PlatformDirectories::overrideDocuments({});
    }
    QString path() const { return root.filePath(QStringLiteral("support/logs/crash_log.txt")); }
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    QString content() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Declared first, so it is destroyed last and its directory is removed only after the log is
    // gone. All three members are built before SetUp() sets the overrides, so the tests depend on
    // the log finding its directory in init(), not in its constructor.
    QTemporaryDir root;
    quillora::AppStorageDirectoryResolver resolver;
    CrashLogService log{resolver};
};

TEST_F(CrashLogTest, InitWritesOneStartLineInTheFirstWritableDirectory) {
    TaskWaiter::wait(log.init());
    // The second call must add nothing: the pattern below spans the whole file, so another start
    // line would break the match.
    TaskWaiter::wait(log.init());
    EXPECT_EQ(log.filePath(), path());
    const QRegularExpression line(QStringLiteral("^") + kStamp + QStringLiteral(" === app start \\(pid=%1\\) ===\\n$")
                                                                  .arg(QCoreApplication::applicationPid()));
    EXPECT_TRUE(line.match(content()).hasMatch()) << content().toStdString();
}

TEST_F(CrashLogTest, EntriesHaveTheirFormatAndSecretsAreRedacted) {
    TaskWaiter::wait(log.init());
    TaskWaiter::wait(log.logError(QStringLiteral("Bad key sk-proj-abcdefghijklmnopq"), QStringLiteral("#0 a\n#1 b \n\n"),
                                  QStringLiteral("platform")));
    TaskWaiter::wait(log.logError(QStringLiteral("no trace"), QString(), QStringLiteral("bootstrap")));
    TaskWaiter::wait(log.logEvent(QStringLiteral("desktop-rec: started")));
    const QStringList lines = content().split(QLatin1Char('\n'));
    // One start line, four lines for the first error (header, message, two trace lines), three for
    // the second, one event, and the empty piece after the last line feed: 1 + 4 + 3 + 1 + 1 = 10.
    ASSERT_EQ(lines.size(), 10) << content().toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + kStamp + QStringLiteral(" --- platform error ---$"))
                    .match(lines[1]).hasMatch()) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("Bad key [REDACTED]"));
    EXPECT_EQ(lines[3], QStringLiteral("#0 a"));
    EXPECT_EQ(lines[4], QStringLiteral("#1 b"));
    EXPECT_TRUE(lines[5].endsWith(QStringLiteral(" --- bootstrap error ---")));
    EXPECT_EQ(lines[6], QStringLiteral("no trace"));
    // An error without a trace still gets a trace line, holding the word null.
    EXPECT_EQ(lines[7], QStringLiteral("null"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + kStamp + QStringLiteral(" \\[event\\] desktop-rec: started$"))
                    .match(lines[8]).hasMatch()) << lines[8].toStdString();
    EXPECT_EQ(lines[9], QString());
}

TEST_F(CrashLogTest, ConcurrentErrorsLandWholeAndInOrder) {
    TaskWaiter::wait(log.init());
    // Both calls are made before either is waited for, so the second can come while the first is
    // still being written.
    auto first = log.logError(QStringLiteral("first"), QStringLiteral("trace one"), QStringLiteral("qt"));
    auto second = log.logError(QStringLiteral("second"), QStringLiteral("trace two"), QStringLiteral("qt"));
    TaskWaiter::wait(std::move(first));
    TaskWaiter::wait(std::move(second));
    const QStringList lines = content().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines.mid(2, 2), (QStringList{"first", "trace one"}));
    EXPECT_EQ(lines.mid(5, 2), (QStringList{"second", "trace two"}));
}

TEST_F(CrashLogTest, WithoutAWritableDirectoryTheLogStaysClosed) {
    // A regular file stands where a parent directory would be needed, so neither override can be
    // created below it.
    QFile blocker(root.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    PlatformDirectories::overrideApplicationSupport(root.filePath(QStringLiteral("blocker/a")));
    PlatformDirectories::overrideDocuments(root.filePath(QStringLiteral("blocker/b")));
    TaskWaiter::wait(log.init());
    // Logging to a closed log must still finish, or this wait would not end well.
    TaskWaiter::wait(log.logEvent(QStringLiteral("lost")));
    EXPECT_TRUE(log.filePath().isEmpty());
}

TEST_F(CrashLogTest, GrowingPastTheLimitKeepsTheNewerHalfFromALineStart) {
    TaskWaiter::wait(log.init());
    // Older entries up to exactly the limit: a file of that size is still kept whole.
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::Append));
    int n = 0;
    // Each line is 125 bytes, so the loop stops with 76 to 200 bytes free. That leaves room for
    // the filler line below, which brings the file to exactly the limit.
    while (CrashLogService::maxFileSize - f.size() > 200)
        f.write(QStringLiteral("2024-01-01T00:00:00.000 [event] line %1 %2\n").arg(n++, 6, 10, QLatin1Char('0')).arg(QString(80, 'x')).toUtf8());
    f.write(QByteArray(CrashLogService::maxFileSize - f.size() - 1, 'y') + '\n');
    f.close();
    TaskWaiter::wait(log.logEvent(QString()));
    const QString after = content();
    ASSERT_TRUE(after.startsWith(QStringLiteral("--- log truncated ---\n"))) << after.left(80).toStdString();
    const QStringList lines = after.split(QLatin1Char('\n'));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^2024-01-01T00:00:00\.000 \[event\] line \d{6} x{80}$)"))
                    .match(lines[1]).hasMatch()) << lines[1].toStdString();
    // The append that crossed the limit lies in the kept half, whole.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + kStamp + QStringLiteral(" \\[event\\] $"))
                    .match(lines[lines.size() - 2]).hasMatch()) << lines[lines.size() - 2].toStdString();
    // Moving the cut to a line start shifts the size by less than one 125-byte line, and the
    // heading adds 22, so a margin of 200 covers both.
    EXPECT_LT(after.toUtf8().size(), CrashLogService::maxFileSize / 2 + 200);
    EXPECT_GT(after.toUtf8().size(), CrashLogService::maxFileSize / 2 - 200);
}

TEST_F(CrashLogTest, AFileOfExactlyTheLimitIsKept) {
    TaskWaiter::wait(log.init());
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Leave room for one event entry of known size: stamp (23 or 26), blank, "[event] x", line feed.
    const QString probe = CrashLogService::timeStamp(1) + QStringLiteral(" [event] x\n");
    ASSERT_EQ(probe.size(), 23 + 3 + 11);
    // ReadWrite opens at position 0 without truncating. Without the seek the filler would
    // overwrite the start line.
    f.seek(f.size());
    const qint64 room = CrashLogService::maxFileSize - f.size() - 26 - 11;
    f.write(QByteArray(room - 1, 'z') + '\n');
    f.close();
    // Stamps without microseconds are three characters shorter; both stay within the limit.
    TaskWaiter::wait(log.logEvent(QStringLiteral("x")));
    EXPECT_FALSE(content().startsWith(QStringLiteral("--- log truncated ---")));
    EXPECT_LE(content().toUtf8().size(), CrashLogService::maxFileSize);
    EXPECT_GE(content().toUtf8().size(), CrashLogService::maxFileSize - 3);
}

TEST(CrashLogTimeStamp, ShowsMicrosecondsOnlyWhenNotZero) {
    // Built from local time and turned from milliseconds into microseconds. The last three digits
    // are therefore zero and stay out of the stamp until 7 is added.
    const qint64 base = QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7, 42)).toMSecsSinceEpoch() * 1000;
    EXPECT_EQ(CrashLogService::timeStamp(base).toStdString(), "2024-03-05T09:05:07.042");
    EXPECT_EQ(CrashLogService::timeStamp(base + 7).toStdString(), "2024-03-05T09:05:07.042007");
}

}  // namespace
