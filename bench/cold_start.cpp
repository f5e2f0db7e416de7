// Cold start of the real program: from process start to the first frame that shows the
// root view, median of repeated runs, in a fresh home (empty store) and with a store of
// 10,000 notes. Run under an X server: xvfb-run -a build/bench/bench_cold_start [runs]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "core/database/app_database.h"
#include "support/await_task.h"

using namespace quillora;

namespace {

constexpr int kNotes = 10'000;
constexpr int kTimeoutMs = 60'000;

QString supportDir(const QTemporaryDir& home) { return home.filePath(QStringLiteral("data/com.quillora.app")); }

void fillNotes(const QString& path) {
    AppDatabase db([path] { return path; });
    test::awaitTask(db.initSystemProjects());
    test::awaitTask(db.run([](const SqlConnection& conn) {
        conn.transaction([&] {
            Statement st = conn.prepare(
                "INSERT INTO notes (id, title, transcript_raw, recorded_at, is_transcribed) VALUES (?, ?, ?, ?, 1)");
            for (int i = 0; i < kNotes; ++i) {
                st.bindAll({QUuid::createUuid().toString(QUuid::WithoutBraces), "Note " + QString::number(i),
                            QStringLiteral("A dictated note about the budget meeting number %1").arg(i),
                            qint64(1'700'000'000 + i * 60)});
                st.execute();
                st.reset();
            }
        });
    }));
    test::awaitTask(db.close());
}

// Milliseconds from starting the program to its first-frame line; none on failure.
std::optional<qint64> startOnce(const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("QUILLORA_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QDir().mkpath(home.filePath(QStringLiteral("run")));
    QFile::setPermissions(home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                   QFileDevice::ExeOwner);
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(QUILLORA_BIN_DIR "/quillora"), {});
    if (!process.waitForStarted(10'000)) return std::nullopt;
    QString printed;
    std::optional<qint64> elapsed;
    while (!elapsed && clock.elapsed() < kTimeoutMs && process.state() == QProcess::Running) {
        process.waitForReadyRead(20);
        printed += QString::fromUtf8(process.readAllStandardError());
        if (printed.contains(QStringLiteral("[APP] First frame"))) elapsed = clock.elapsed();
    }
    process.terminate();
    if (!process.waitForFinished(5000)) process.kill();
    process.waitForFinished(2000);
    return elapsed;
}

void measure(const char* label, bool withNotes, int runs) {
    QList<qint64> times;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home;  // a cold start each time: nothing left from the run before
        if (withNotes) {
            QDir().mkpath(supportDir(home));
            fillNotes(supportDir(home) + QStringLiteral("/quillora.db"));
        }
        if (const auto ms = startOnce(home)) times << *ms;
        else std::printf("  run %d of %s: no first frame within %d ms\n", i + 1, label, kTimeoutMs);
    }
    if (times.isEmpty()) return;
    std::sort(times.begin(), times.end());
    std::printf("%-22s median %5lld ms  (min %lld, max %lld, %lld runs)\n", label,
                static_cast<long long>(times[times.size() / 2]), static_cast<long long>(times.first()),
                static_cast<long long>(times.last()), static_cast<long long>(times.size()));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs an X server: run under xvfb-run\n");
        return 1;
    }
    const int runs = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 7;
    std::printf("Cold start, process start to first frame of the root view (%d runs each)\n", runs);
    measure("empty store", false, runs);
    measure("10,000 notes", true, runs);
    return 0;
}
