// A copy of the real program, with a stand-in application library in its data folder that
// asks for a restart: the program ends and the same program comes up again, with the same
// arguments, as the instance of the session.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace quillora::test {
namespace {

QStringList startsIn(const QString& log) {
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A process that ended but was not reaped yet counts as ended.
bool running(const QString& pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(')') + 2;
    return state < line.size() && line[state] != 'Z' && line[state] != 'X';
}

QString textOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(RunnerRestartTest, ARestartAskedForStartsTheSameProgramAgainWithTheSameArgumentsOnceThisOneEnded) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString bin = root.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(bin + "/data"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLORA_BIN_DIR "/quillora"), bin + "/quillora"));
    QFile::setPermissions(bin + "/quillora", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLORA_BIN_DIR "/../tests/stubs/librestart_probe.so"), bin + "/data/libapp.so"));
    const QString runtime = root.filePath("runtime");
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString log = root.filePath("starts.log");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtime);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QUILLORA_RESTART_PROBE_LOG", log);
    QProcess first;
    first.setProcessEnvironment(environment);
    // Files, not pipes: the restarted program inherits them and outlives this process.
    first.setStandardOutputFile(root.filePath("out.txt"));
    first.setStandardErrorFile(root.filePath("err.txt"));
    first.start(bin + "/quillora", {"--tray", "two words", ""});
    ASSERT_TRUE(first.waitForStarted(10000));
    const qint64 firstProcess = first.processId();
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0) << textOf(root.filePath("err.txt")).toStdString();

    // Only the session's instance loads the application library: a second line means the new
    // process found the first one gone and became the instance itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return startsIn(log).size() >= 2; }, 30000))
        << startsIn(log).join(" / ").toStdString() << textOf(root.filePath("err.txt")).toStdString();
    const QStringList starts = startsIn(log);
    const QString firstPid = starts[0].section('|', 0, 0);
    const QString secondPid = starts[1].section('|', 0, 0);
    EXPECT_EQ(firstPid.toLongLong(), firstProcess);
    EXPECT_NE(secondPid, firstPid);
    EXPECT_EQ(starts[0].section('|', 1), "--tray|two words|");
    EXPECT_EQ(starts[1].section('|', 1), starts[0].section('|', 1)) << "the same arguments";

    // The restarted program asked for nothing and ends by itself, after one start only.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !running(secondPid); }, 30000));
    EXPECT_EQ(startsIn(log).size(), 2);
}

}  // namespace
}  // namespace quillora::test
