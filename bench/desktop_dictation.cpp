// The time from the release of a held CapsLock to the paste keystroke in the focused
// window, on the whole road of a dictation: the real program, a virtual microphone, a
// loopback speech-to-text server that answers at once. Run under an X server, e.g.
//   xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" build/bench/bench_desktop_dictation [runs]
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "support/dictation/dictation_road.h"
#include "support/test_environment.h"

using namespace quillora::test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kHoldMs = 1500;
constexpr int kGoalMs = 150;
// Waits the paste path keeps on purpose: the desktop service pastes 100 ms after copying,
// so the clipboard owner is settled, and the runner waits 50 ms before Ctrl+V, so the
// user's own keys are up.
constexpr int kPrescribedWaitsMs = 150;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Figures {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    double median() const {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
    double max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
    void print(const char* name) const {
        std::printf("%-34s median %7.1f ms   min %7.1f   max %7.1f   (%zu runs)\n", name, median(), min(), max(),
                    values.size());
    }
};

}  // namespace

int main(int argc, char** argv) {
    TestEnvironment environment;
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    DictationRoad road;
    if (const auto why = road.unavailable()) {
        std::printf("desktop dictation: cannot run here: %s\n", qPrintable(*why));
        return 2;
    }
    QString why;
    if (!road.start(&why)) {
        std::printf("desktop dictation: the road did not start: %s\n", qPrintable(why));
        return 1;
    }
    std::optional<Clock::time_point> requestAt;
    QObject::connect(&road.engine(), &LoopbackHttpServer::requestReceived, [&] { requestAt = Clock::now(); });

    Figures toUpload, toKeystroke, toText;
    int failures = 0;
    road.keyboard().setCapsLock(false);
    for (int run = 1; run <= runs; ++run) {
        road.target().reset();
        requestAt.reset();
        road.keyboard().key("Caps_Lock", true);
        QTest::qWait(kHoldMs);
        road.keyboard().key("Caps_Lock", false);
        const auto releasedAt = Clock::now();
        if (!road.waitForPaste(20000) || !road.target().pasteKeystrokeAt()) {
            std::printf("run %2d: nothing pasted within 20 s\n", run);
            ++failures;
            continue;
        }
        const double keystroke = msBetween(releasedAt, *road.target().pasteKeystrokeAt());
        const double text = msBetween(releasedAt, *road.target().textChangedAt());
        const double upload = requestAt ? msBetween(releasedAt, *requestAt) : -1;
        toKeystroke.add(keystroke);
        toText.add(text);
        if (requestAt) toUpload.add(upload);
        std::printf("run %2d: upload %7.1f ms, Ctrl+V %7.1f ms, text %7.1f ms\n", run, upload, keystroke, text);
        std::fflush(stdout);
        QTest::qWait(700);  // the tray settles before the next dictation
    }

    std::printf("\nkey release -> ... (hold %d ms, loopback engine answering at once)\n", kHoldMs);
    toUpload.print("upload reaches the engine");
    toKeystroke.print("paste keystroke in the window");
    toText.print("pasted text in the window");
    std::printf("goal: paste keystroke under %d ms: %s\n", kGoalMs, toKeystroke.median() < kGoalMs ? "met" : "not met");
    std::printf("of which fixed waits before the paste: %d ms; the rest of the road: median %.1f ms\n",
                kPrescribedWaitsMs, toKeystroke.median() - kPrescribedWaitsMs);
    if (failures) std::printf("%d of %d runs pasted nothing\n", failures, runs);
    return failures ? 1 : 0;
}
