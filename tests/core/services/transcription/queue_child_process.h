#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace quillora::test {

// One disabled test of this very program, run as a child process over a database file
// named in the environment, so a test can kill it mid-work and look at what it left.
class QueueChildProcess {
public:
    QueueChildProcess(const char* databaseVariable, const QString& database, const QString& disabledTest) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(databaseVariable), database);
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=") + disabledTest, QStringLiteral("--gtest_also_run_disabled_tests")});
    }

    // Reads the child's output until it holds `marker` or the child has ended.
    bool waitFor(const QByteArray& marker, int timeoutMs = 30000) {
        return QTest::qWaitFor(
                   [&] {
                       output += process.readAllStandardOutput();
                       return output.contains(marker) || process.state() == QProcess::NotRunning;
                   },
                   timeoutMs) &&
               output.contains(marker);
    }

    // Kills the child; true when it ended by the kill, not on its own.
    bool kill() {
        process.kill();
        const bool finished = process.waitForFinished(10000);
        output += process.readAllStandardOutput();
        return finished && process.exitStatus() == QProcess::CrashExit;
    }

    QProcess process;
    QByteArray output;
};

}  // namespace quillora::test
