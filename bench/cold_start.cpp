// Cold start of the real program: from process start to the first frame that shows the
// root view, median of repeated runs, in a fresh home (empty store) and with a store of
// 10,000 notes, next to a bare Qt Quick Controls window (a label, a button and a text
// field in the Material style) built beside this benchmark (anchors/bare_window.cpp) and started in the same run; the
// ratio of the two is the figure that holds across machines. Also the resident memory
// of both once idle, with where it lies (heap, the program's own code, Qt, other
// libraries, fonts), and where the program's time goes (the moment each start-up line
// appeared). Run under an X server: xvfb-run -a build/bench/bench_cold_start [runs]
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

// Measures three set-ups in turn: the bare window, the program with an empty store and the program
// with a filled one. Each run gets its own temporary home, starts the process, watches its
// standard error for the first-frame line, lets it idle and then reads its memory from /proc. The
// runs of a set-up are reduced to medians, and the ratios and the memory table are printed only
// when the set-ups they compare have figures.
constexpr int kNotes = 10'000;
constexpr int kTimeoutMs = 60'000;
// Memory is read this long after the first frame, so that work still going on at start-up has time
// to settle.
constexpr int kIdleMs = 3'000;

// One line of standard error; ms counts from just before the process was started and is taken when
// the line is read.
struct Line {
    qint64 ms;
    QString text;
};

// Resident KiB by what is mapped, in the order printed.
using MemorySplit = QList<QPair<QString, qint64>>;

// A process that ends before the idle time is over keeps its first-frame time, with zero memory
// and an empty split.
struct Start {
    qint64 firstFrameMs = 0;
    qint64 residentKiB = 0;
    MemorySplit split;
    QList<Line> lines;
};

// Picks the number out of a line such as "VmRSS:   123456 kB": the text after the six-character
// label is trimmed and cut at the first space, giving 123456. Answers 0 if the file can't be
// opened or has no such line.
qint64 residentKiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The first match wins, so the order counts. A path with /libQt6 in it also contains ".so" and
// must be tested before the other libraries, and /dev/dri/ counts as OpenGL because that test
// comes before the one for /dev/. The texts returned must match the list in memorySplit letter for
// letter, or their memory drops out of the table.
QString kindOfMapping(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('[')) || name.startsWith(QLatin1String("/memfd:")))
        return QStringLiteral("heap and stacks");
    if (name.contains(QLatin1String("/libapp.so")) || name.endsWith(QLatin1String("/quillora")) ||
        name.endsWith(QLatin1String("/bench_bare_window")))
        return QStringLiteral("the program itself");
    if (name.contains(QLatin1String("/libQt6")) || name.contains(QLatin1String("/qt6/")))
        return QStringLiteral("Qt and its plug-ins");
    if (name.contains(QLatin1String("/dri/")) || name.contains(QLatin1String("libLLVM")) ||
        name.contains(QLatin1String("libGL")) || name.contains(QLatin1String("libEGL")))
        return QStringLiteral("OpenGL (Mesa)");
    if (name.contains(QLatin1String(".so")))
        return QStringLiteral("other libraries");
    if (name.startsWith(QLatin1String("/usr/share/fonts/")))
        return QStringLiteral("fonts");
    if (name.startsWith(QLatin1String("/SYSV")) || name.startsWith(QLatin1String("/dev/")))
        return QStringLiteral("shared with the X server");
    return QStringLiteral("other files");
}

// Resident memory by the kind of mapping, from the kernel's per-mapping account.
MemorySplit memorySplit(qint64 pid) {
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly)) return {};
    QMap<QString, qint64> byKind;
    QString kind;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A mapping starts with a header of address range, permissions, offset, device and inode,
        // with the name last if it has one. The dash in the first field tells it from the detail
        // lines that follow, such as "Rss: 12 kB".
        if (fields.size() >= 5 && fields[0].contains('-') && !line.endsWith(':')) {
            // The fields before the name hold no slash, so the first one begins the path, and
            // cutting there keeps a path with spaces whole. Names such as [heap] are found by
            // their bracket, and a mapping with neither is anonymous.
            const qsizetype at = line.indexOf('/');
            const qsizetype bracket = line.indexOf('[');
            const QByteArray name = at >= 0 ? line.mid(at) : bracket >= 0 ? line.mid(bracket) : QByteArray();
            kind = kindOfMapping(QString::fromUtf8(name).trimmed());
        } else if (line.startsWith("Rss:") && fields.size() >= 2) {
            // Adds to the kind set by the last header, since the detail lines don't name their
            // mapping.
            byKind[kind] += fields[1].toLongLong();
        }
    }
    MemorySplit split;
    // Every kind is listed in this fixed order, with 0 for one that wasn't seen, so that
    // printMemorySplit can compare the splits of different runs by index.
    for (const char* name : {"heap and stacks", "the program itself", "Qt and its plug-ins", "OpenGL (Mesa)",
                             "other libraries", "fonts", "shared with the X server", "other files"})
        split.append({QString::fromLatin1(name), byKind.value(QString::fromLatin1(name))});
    return split;
}

// Lies under the data folder that startOnce sets as XDG_DATA_HOME; the two must change together.
QString supportDir(const QTemporaryDir& home) { return home.filePath(QStringLiteral("data/com.quillora.app")); }

void fillNotes(const QString& path) {
    AppDatabase db([path] { return path; });
    test::awaitTask(db.initSystemProjects());
    test::awaitTask(db.run([](const SqlConnection& conn) {
        // One transaction for all the notes, as a commit for each row would make the filling far
        // slower.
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
    // Waits for the close, so the filling is over before the program is started on the same file.
    test::awaitTask(db.close());
}

// Starts `program` and waits for its first-frame line, then for it to sit idle, and
// answers the time to that line, the resident memory once idle and every line it printed
// with the moment it appeared; nothing on failure.
std::optional<Start> startOnce(const QTemporaryDir& home, const QString& program, const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Home, data, settings, cache and runtime folders all point into the temporary home, so the
    // user's own files neither change the result nor are touched.
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("QUILLORA_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    // A platform set in the caller's environment, such as offscreen, would keep the window off the
    // X server.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QDir().mkpath(home.filePath(QStringLiteral("run")));
    // The runtime folder must be open to its owner only, as the XDG rules ask and Qt checks.
    QFile::setPermissions(home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                   QFileDevice::ExeOwner);
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    // Started before the process, so that creating it and loading its libraries count as part of
    // the cold start.
    clock.start();
    process.start(program, arguments);
    if (!process.waitForStarted(10'000)) return std::nullopt;
    Start start;
    QByteArray pending;
    bool framed = false;
    // Output arrives in pieces that may end mid-line. Only whole lines are taken, and the rest
    // stays in pending: "ab\ncd" gives the line "ab" and keeps "cd" for the next read. Only the
    // first first-frame line sets the time, as the line may be printed again.
    const auto readLines = [&] {
        pending += process.readAllStandardError();
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            start.lines.append({clock.elapsed(), QString::fromUtf8(pending.left(end))});
            pending.remove(0, end + 1);
            if (start.lines.last().text.contains(QStringLiteral("[APP] First frame")) && !framed) {
                framed = true;
                start.firstFrameMs = start.lines.last().ms;
            }
        }
    };
    // Short waits let the loop notice the deadline or the end of the process soon after it
    // happens.
    while (!framed && clock.elapsed() < kTimeoutMs && process.state() == QProcess::Running) {
        process.waitForReadyRead(20);
        readLines();
    }
    if (framed) {
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < kIdleMs && process.state() == QProcess::Running) {
            process.waitForReadyRead(50);
            readLines();
        }
        // The /proc entries can be read only while the process lives, so this comes before it is
        // asked to end.
        if (process.state() == QProcess::Running) {
            start.residentKiB = residentKiB(process.processId());
            start.split = memorySplit(process.processId());
        } else {
            std::printf("  the program ended on its own %lld ms after its first frame (exit code %d); last line: %s\n",
                        static_cast<long long>(clock.elapsed() - start.firstFrameMs), process.exitCode(),
                        start.lines.isEmpty() ? "" : qPrintable(start.lines.last().text.left(200)));
        }
    }
    // Asks the process to end, forces it after five seconds, and waits again so that it is gone
    // before the temporary home is removed and the next run starts.
    process.terminate();
    if (!process.waitForFinished(5000)) process.kill();
    process.waitForFinished(2000);
    if (!framed) return std::nullopt;
    return start;
}

// The two medians are picked separately, so the time and the memory may come from different runs.
struct Figures {
    qint64 medianMs = 0;
    qint64 medianKiB = 0;
    MemorySplit split;  // of the run with the median memory
};

// Runs without a first frame are reported and left out of the medians; if none is left, there are
// no figures.
std::optional<Figures> measure(const char* label, bool withNotes, bool bare, int runs, bool showTimeline) {
    QList<Start> starts;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home;  // a cold start each time: nothing left from the run before
        if (withNotes) {
            QDir().mkpath(supportDir(home));
            fillNotes(supportDir(home) + QStringLiteral("/quillora.db"));
        }
        const auto start = bare ? startOnce(home, QStringLiteral(QUILLORA_BARE_WINDOW), {})
                                : startOnce(home, QStringLiteral(QUILLORA_BIN_DIR "/quillora"), {});
        if (start) starts << *start;
        else std::printf("  run %d of %s: no first frame within %d ms\n", i + 1, label, kTimeoutMs);
    }
    if (starts.isEmpty()) return std::nullopt;
    // Sorted by time, so the first and last entries are also the min and max printed below.
    std::sort(starts.begin(), starts.end(), [](const Start& a, const Start& b) { return a.firstFrameMs < b.firstFrameMs; });
    // Holds pointers into starts, which must not be sorted or changed from here on.
    QList<const Start*> byMemory;
    for (const Start& s : starts) byMemory << &s;
    std::sort(byMemory.begin(), byMemory.end(), [](const Start* a, const Start* b) { return a->residentKiB < b->residentKiB; });
    // With seven runs this is index 3, the fourth. An even count takes the upper of the two middle
    // runs: four runs give index 2, the third.
    const Start& median = starts[starts.size() / 2];
    const Start& medianMemory = *byMemory[byMemory.size() / 2];
    Figures figures{median.firstFrameMs, medianMemory.residentKiB, medianMemory.split};
    std::printf("%-22s median %5lld ms  (min %lld, max %lld, %lld runs); idle resident %lld MB\n", label,
                static_cast<long long>(figures.medianMs), static_cast<long long>(starts.first().firstFrameMs),
                static_cast<long long>(starts.last().firstFrameMs), static_cast<long long>(starts.size()),
                static_cast<long long>(figures.medianKiB / 1024));
    if (showTimeline) {
        std::printf("  where the median run's time went (ms after the process start, first frame = %lld):\n",
                    static_cast<long long>(median.firstFrameMs));
        for (const Line& line : median.lines) {
            // The first-frame line carries exactly this time, so it is still printed; what came
            // later belongs to the idle time.
            if (line.ms > median.firstFrameMs) break;
            std::printf("  %6lld  %s\n", static_cast<long long>(line.ms), qPrintable(line.text.left(110)));
        }
    }
    return figures;
}

// Where the idle memory of each lies, in MB, with the program's excess over the window.
void printMemorySplit(const std::optional<Figures>& bare, const std::optional<Figures>& empty,
                      const std::optional<Figures>& filled) {
    if (!bare || !empty || !filled) return;
    std::printf("idle resident memory by kind of mapping, MB (bare window / empty store / 10,000 notes):\n");
    const auto mb = [](qint64 kib) { return double(kib) / 1024.0; };
    // Stops at the shortest split, so an empty one leaves the table without rows instead of
    // reading past its end.
    for (qsizetype i = 0; i < bare->split.size() && i < empty->split.size() && i < filled->split.size(); ++i)
        std::printf("  %-26s %6.1f / %6.1f / %6.1f   (%+.1f / %+.1f)\n", qPrintable(bare->split[i].first),
                    mb(bare->split[i].second), mb(empty->split[i].second), mb(filled->split[i].second),
                    mb(empty->split[i].second - bare->split[i].second), mb(filled->split[i].second - bare->split[i].second));
}

void printRatio(const char* label, const std::optional<Figures>& app, const std::optional<Figures>& bare) {
    // The window's figures are the divisors, so a zero in either prints nothing. With 520 ms
    // against 400 ms the first ratio is 1.30.
    if (!app || !bare || bare->medianMs == 0 || bare->medianKiB == 0) return;
    std::printf("%-22s first frame %.2fx the bare window's (goal: at most 1.3x); idle memory %.2fx (goal: at most 1.2x)\n",
                label, double(app->medianMs) / double(bare->medianMs), double(app->medianKiB) / double(bare->medianKiB));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs an X server: run under xvfb-run\n");
        return 1;
    }
    // Text that is not a number converts to 0 and is raised to one run, as are 0 and negative
    // numbers.
    const int runs = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 7;
    std::printf("Cold start, process start to first frame of the root view (%d runs each)\n", runs);
    const auto bare = measure("bare Material window", false, true, runs, false);
    const auto empty = measure("empty store", false, false, runs, true);
    const auto filled = measure("10,000 notes", true, false, runs, true);
    printMemorySplit(bare, empty, filled);
    printRatio("empty store", empty, bare);
    printRatio("10,000 notes", filled, bare);
    return 0;
}
