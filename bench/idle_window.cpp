// What a window at rest costs: the CPU time the real program spends over a stretch of
// seconds with its home screen shown and nothing happening, while its window is the active
// one, while another window is, and while it is hidden in the tray, next to a bare Qt
// Quick Controls window (anchors/bare_window.cpp) in the same three states in the same
// run. The ratio of the two is the figure that holds across machines. Run under an X
// server, e.g.
//   xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" build/bench/bench_idle_window [seconds]
#include <QApplication>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include "support/dictation/dictation_road.h"
#include "support/dictation/x_keyboard.h"
#include "support/test_environment.h"

// Last: its macros would clash with the names of the headers above.
#include <X11/Xlib.h>

using namespace quillora::test;

namespace {

constexpr int kSettleMs = 2000;

// Nanoseconds each live thread of `pid` has run, by thread id, as the scheduler counts
// them (finer than the clock ticks of /proc/PID/stat).
QMap<QString, qint64> threadRunTimes(qint64 pid) {
    QMap<QString, qint64> times;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (file.open(QIODevice::ReadOnly)) times[tid] = file.readAll().split(' ').value(0).toLongLong();
    }
    return times;
}

// The CPU time, in ms, that `pid` spends over `seconds` from now.
double cpuMsOver(qint64 pid, int seconds) {
    const QMap<QString, qint64> before = threadRunTimes(pid);
    QTest::qWait(seconds * 1000);
    qint64 nanos = 0;
    const QMap<QString, qint64> after = threadRunTimes(pid);
    for (auto it = after.cbegin(); it != after.cend(); ++it) nanos += it.value() - before.value(it.key(), 0);
    return nanos / 1e6;
}

// The mapped top-level window of `pid`, none when it has none (yet).
std::optional<unsigned long> windowOf(qint64 pid) {
    const auto found = XKeyboard::xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--pid"), QString::number(pid)});
    if (!found || found->isEmpty()) return std::nullopt;
    bool ok = false;
    const unsigned long window = found->split(QLatin1Char('\n')).first().toULong(&ok);
    return ok ? std::optional<unsigned long>(window) : std::nullopt;
}

std::optional<unsigned long> waitForWindow(qint64 pid) {
    std::optional<unsigned long> window;
    if (!QTest::qWaitFor([&] { return (window = windowOf(pid)).has_value(); }, 30000)) return std::nullopt;
    return window;
}

// Asks the window to close, as a window manager's close button does.
void askToClose(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
}

struct Rest {
    double active = -1;
    double inactive = -1;
    double hidden = -1;
};

// The three states of one program: its window focused, another window focused, its
// window hidden by `hide`.
Rest measure(qint64 pid, unsigned long window, unsigned long elsewhere, int seconds,
             const std::function<void()>& hide) {
    Rest rest;
    if (XKeyboard::focus(window)) {
        QTest::qWait(kSettleMs);
        rest.active = cpuMsOver(pid, seconds);
    }
    if (XKeyboard::focus(elsewhere)) {
        QTest::qWait(kSettleMs);
        rest.inactive = cpuMsOver(pid, seconds);
    }
    hide();
    if (QTest::qWaitFor([&] { return !windowOf(pid); }, 5000)) {
        QTest::qWait(kSettleMs);
        rest.hidden = cpuMsOver(pid, seconds);
    }
    return rest;
}

// A bare window at rest often spends nothing at all; next to it the program counts as
// within the goal while it spends at most a tenth of a per cent of a core more.
double allowedMs(double bare, int seconds) { return std::max(1.2 * bare, bare + seconds * 1.0); }

void printRow(const char* state, double program, double bare, int seconds) {
    if (program < 0 || bare < 0) {
        std::printf("%-10s not measured (the window would not take that state)\n", state);
        return;
    }
    std::printf("%-10s program %8.1f ms (%5.1f %% of a core)   bare window %8.1f ms (%5.1f %%)   ", state, program,
                program / (seconds * 10.0), bare, bare / (seconds * 10.0));
    if (bare > 0) std::printf("ratio %6.2f\n", program / bare);
    else std::printf("ratio -- (the bare window spent nothing)\n");
}

}  // namespace

int main(int argc, char** argv) {
    TestEnvironment environment;
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    DictationRoad road;
    if (const auto why = road.unavailable()) {
        std::printf("idle window: cannot run here: %s\n", qPrintable(*why));
        return 2;
    }
    // The other window that takes the activation: the road's small target window.
    if (!road.target().showFocused()) {
        std::printf("idle window: the other window did not get the focus\n");
        return 1;
    }
    const unsigned long elsewhere = road.target().windowId();

    QProcess bare;
    QProcessEnvironment bareEnvironment = QProcessEnvironment::systemEnvironment();
    bareEnvironment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    bare.setProcessEnvironment(bareEnvironment);
    bare.start(QStringLiteral(QUILLORA_BARE_WINDOW), {});
    const std::optional<unsigned long> bareWindow = bare.waitForStarted(10000) ? waitForWindow(bare.processId()) : std::nullopt;
    if (!bareWindow) {
        std::printf("idle window: the bare window did not show\n");
        return 1;
    }
    QTest::qWait(kSettleMs);
    // Unmapped, the bare window draws nothing, as a hidden one.
    const Rest bareRest = measure(bare.processId(), *bareWindow, elsewhere, seconds, [&] {
        XKeyboard::xdotool({QStringLiteral("windowunmap"), QStringLiteral("--sync"), QString::number(*bareWindow)});
    });
    bare.terminate();
    bare.waitForFinished(5000);

    QString why;
    if (!road.start(&why)) {
        std::printf("idle window: the program did not start: %s\n", qPrintable(why));
        return 1;
    }
    const qint64 pid = road.app().processId();
    const std::optional<unsigned long> window = waitForWindow(pid);
    if (!window) {
        std::printf("idle window: the program's window did not show\n");
        return 1;
    }
    QTest::qWait(kSettleMs);  // the start's own work after the first screen ends
    // Closed, the window goes to the tray.
    const Rest programRest = measure(pid, *window, elsewhere, seconds, [&] { askToClose(*window); });

    std::printf("CPU time over %d s at rest, home screen shown (the bare window: a label, a button, a field)\n",
                seconds);
    printRow("active", programRest.active, bareRest.active, seconds);
    printRow("inactive", programRest.inactive, bareRest.inactive, seconds);
    printRow("hidden", programRest.hidden, bareRest.hidden, seconds);
    const bool met = programRest.inactive >= 0 && programRest.hidden >= 0 && bareRest.inactive >= 0 &&
                     bareRest.hidden >= 0 && programRest.inactive <= allowedMs(bareRest.inactive, seconds) &&
                     programRest.hidden <= allowedMs(bareRest.hidden, seconds);
    std::printf("goal: inactive and hidden within 1.2x of the bare window (or 0.1 %% of a core above it): %s\n",
                met ? "met" : "not met");
    return 0;
}
