// Starts the real program under the X server, twice, and looks at its window from outside
// with xdotool/xwininfo, as a user's desktop would see it.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "linux/local_socket_single_instance.h"

namespace quillora::test {
namespace {

QString runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class RunnerProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the X server of scripts/test";
        ASSERT_TRUE(runtime.isValid());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    }

    void TearDown() override {
        for (QProcess* process : processes) {
            process->kill();
            process->waitForFinished(5000);
            delete process;
        }
    }

    QProcess* startRunner(const QStringList& arguments = {}) {
        auto* process = new QProcess;
        processes.push_back(process);
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(QUILLORA_BIN_DIR "/quillora"), arguments);
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    // The main window ids of `pid`: titled "quillora" by the runner, "Quillora" once the app's
    // desktop service has taken the window over (xdotool's search ignores case as well).
    QStringList windowsOf(qint64 pid) {
        const QString found = runTool(QStringLiteral("xdotool"),
                                      {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--pid"), QString::number(pid),
                                       QStringLiteral("--name"), QStringLiteral("^quillora$")});
        QStringList windows;
        for (const QString& id : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id})
                    .compare(QStringLiteral("quillora"), Qt::CaseInsensitive) == 0)
                windows << id;
        return windows;
    }

    QString waitForWindow(qint64 pid) {
        QString window;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const auto windows = windowsOf(pid);
                if (!windows.isEmpty()) window = windows.first();
                return !window.isEmpty() && isViewable(window);
            },
            20000)) << "no window of process " << pid << " became viewable";
        return window;
    }

    static QString windowInfo(const QString& window) {
        return runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    }
    static bool isViewable(const QString& window) { return windowInfo(window).contains(QStringLiteral("IsViewable")); }

    QTemporaryDir runtime{QDir::tempPath() + QStringLiteral("/runtime-XXXXXX")};
    QProcessEnvironment environment;
    std::vector<QProcess*> processes;
};

TEST_F(RunnerProcessTest, ShowsTheMainWindowTitledQuilloraAtItsInitialGeometry) {
    // A finished start-up resizes and centres the window; a start that fails before the
    // desktop layer takes the window over (a folder where the database file belongs) shows
    // the start-up error screen in the runner's own geometry, which is what this looks at.
    QTemporaryDir data;
    ASSERT_TRUE(QDir().mkpath(data.filePath(QStringLiteral("com.quillora.app/quillora.db"))));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    QProcess* first = startRunner();
    const QString window = waitForWindow(first->processId());
    ASSERT_FALSE(window.isEmpty()) << first->readAllStandardError().toStdString();
    EXPECT_TRUE(windowInfo(window).contains(QStringLiteral("-geometry 1280x720+10+10"))) << windowInfo(window).toStdString();
}

TEST_F(RunnerProcessTest, SecondStartRaisesTheHiddenFirstWindowAndExitsZero) {
    QProcess* first = startRunner();
    const QString window = waitForWindow(first->processId());
    ASSERT_FALSE(window.isEmpty());

    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowunmap"), QStringLiteral("--sync"), window});
    ASSERT_FALSE(isViewable(window));

    QProcess* second = startRunner({QStringLiteral("--tray")});
    const qint64 secondPid = second->processId();
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    EXPECT_TRUE(windowsOf(secondPid).isEmpty());

    EXPECT_TRUE(QTest::qWaitFor([&] { return isViewable(window); }, 10000)) << "the first window was not shown again";
    EXPECT_EQ(windowsOf(first->processId()).size(), 1);
    EXPECT_EQ(first->state(), QProcess::Running);
}

// The windows that were mapped since `xev` began to watch the root window's children.
QSet<qulonglong> mappedWindows(QProcess& xev, QString& printed) {
    printed += QString::fromUtf8(xev.readAllStandardOutput());
    static const QRegularExpression mapped(
        QStringLiteral(R"(MapNotify event[^\n]*\n\s*event 0x[0-9a-f]+, window 0x([0-9a-f]+))"));
    QSet<qulonglong> windows;
    for (auto it = mapped.globalMatch(printed); it.hasNext();) windows.insert(it.next().captured(1).toULongLong(nullptr, 16));
    return windows;
}

TEST_F(RunnerProcessTest, ATrayStartMapsNoWindowUntilASecondStartAsksForIt) {
    QProcess xev;
    xev.start(QStringLiteral("xev"), {QStringLiteral("-root"), QStringLiteral("-event"), QStringLiteral("substructure")});
    ASSERT_TRUE(xev.waitForStarted(10000));
    QTest::qWait(500);  // xev has chosen its events before the program makes any window
    QString watched;

    QProcess* first = startRunner({QStringLiteral("--tray")});
    QString printed;
    for (int i = 0; i < 200 && !printed.contains(QStringLiteral("[BOOTSTRAP] Aplikácia inicializovaná")); ++i) {
        first->waitForReadyRead(100);
        printed += QString::fromUtf8(first->readAllStandardError());
    }
    ASSERT_TRUE(printed.contains(QStringLiteral("[BOOTSTRAP] Aplikácia inicializovaná"))) << printed.toStdString();
    QTest::qWait(1500);  // the root view is in the window by now
    const QSet<qulonglong> mappedAtStart = mappedWindows(xev, watched);

    QProcess* second = startRunner();
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitCode(), 0);
    const QString window = waitForWindow(first->processId());
    ASSERT_FALSE(window.isEmpty()) << "the second start did not show the window";
    EXPECT_FALSE(mappedAtStart.contains(window.toULongLong())) << "the window was mapped before anyone asked for it";
    ASSERT_TRUE(QTest::qWaitFor([&] { return mappedWindows(xev, watched).contains(window.toULongLong()); }, 5000))
        << "xev saw no window being mapped: " << watched.toStdString();
    xev.kill();
    xev.waitForFinished(5000);
}

TEST_F(RunnerProcessTest, SecondStartWithoutAnAnsweringInstanceExitsNonZero) {
    // Holding the session's lock without listening stands for an instance that has no window.
    const QByteArray lockPath = QFile::encodeName(runtime.path() + QLatin1Char('/') +
                                                  LocalSocketSingleInstance::lockFileName());
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    QProcess* second = startRunner();
    const qint64 secondPid = second->processId();
    ASSERT_TRUE(second->waitForFinished(30000));
    ::close(fd);
    EXPECT_NE(second->exitCode(), 0);
    EXPECT_TRUE(second->readAllStandardError().contains("another instance is running"));
    EXPECT_TRUE(windowsOf(secondPid).isEmpty());
}

TEST_F(RunnerProcessTest, AStartAfterTheFirstEndedBecomesTheInstance) {
    QProcess* first = startRunner();
    ASSERT_FALSE(waitForWindow(first->processId()).isEmpty());
    first->kill();  // no clean-up: the stale socket file must not confuse the next start
    first->waitForFinished(5000);

    QProcess* next = startRunner();
    EXPECT_FALSE(waitForWindow(next->processId()).isEmpty()) << next->readAllStandardError().toStdString();
}

}  // namespace
}  // namespace quillora::test
