// The time from the release of a held CapsLock to the paste keystroke in the focused
// window, on the whole road of a dictation: the real program, a virtual microphone, a
// loopback speech-to-text server that answers at once. The program prints the moments of
// its road on the shared monotonic clock, which give the split of where the time goes.
// Run under an X server, e.g.
//   xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" build/bench/bench_desktop_dictation [runs]
#include <QApplication>
#include <QMap>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "support/dictation/dictation_road.h"
#include "support/test_environment.h"
#include "core/utils/trace_marks.h"

using namespace quillora::test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kHoldMs = 1500;
constexpr int kGoalMs = 150;
// Waits the paste path keeps on purpose: the desktop service pastes 100 ms after copying,
// so the clipboard owner is settled, and the runner waits 50 ms before Ctrl+V, so the
// user's own keys are up.
constexpr int kPrescribedWaitsMs = 150;
constexpr double kUploadGoalMs = 10;
constexpr double kOwnShareGoalMs = 15;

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

// The program's marks of one run, as milliseconds after a moment of the run (the key's
// release, or its press).
struct Mark {
    QString name;
    double ms;
};

QList<Mark> marksSince(const QuilloraProcess& app, qsizetype firstLine, Clock::time_point releasedAt,
                       qsizetype endLine = -1) {
    static const QString prefix = QStringLiteral("[MARK] ");
    const qint64 releasedMicros =
        std::chrono::duration_cast<std::chrono::microseconds>(releasedAt.time_since_epoch()).count();
    QList<Mark> marks;
    const auto& lines = app.lines();
    const qsizetype end = endLine < 0 ? lines.size() : std::min(endLine, lines.size());
    for (qsizetype i = firstLine; i < end; ++i) {
        const QString& text = lines[i].text;
        if (!text.startsWith(prefix)) continue;
        const qsizetype space = text.indexOf(QLatin1Char(' '), prefix.size());
        if (space < 0) continue;
        bool ok = false;
        const qint64 micros = text.mid(prefix.size(), space - prefix.size()).toLongLong(&ok);
        if (ok) marks.append({text.mid(space + 1), double(micros - releasedMicros) / 1000.0});
    }
    std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.ms < b.ms; });
    return marks;
}

// Each mark's time after the release and the step from the mark before it, over all runs.
class Split {
public:
    void add(const QList<Mark>& marks) {
        double previous = 0;
        for (const Mark& mark : marks) {
            if (!order_.contains(mark.name)) order_.append(mark.name);
            at_[mark.name].add(mark.ms);
            step_[mark.name].add(mark.ms - previous);
            previous = mark.ms;
        }
    }
    void print() const {
        QStringList names = order_;
        std::stable_sort(names.begin(), names.end(),
                         [this](const QString& a, const QString& b) { return at_[a].median() < at_[b].median(); });
        std::printf("\nwhere the time goes (ms after the key's release; step = from the mark before it in the same run)\n");
        std::printf("  %-36s %9s %9s %11s %6s\n", "mark", "median", "min", "step med.", "runs");
        for (const QString& name : names) {
            const Figures& at = at_[name];
            std::printf("  %-36s %9.1f %9.1f %11.1f %6zu\n", qPrintable(name), at.median(), at.min(),
                        step_[name].median(), at.values.size());
        }
    }

private:
    QStringList order_;
    QMap<QString, Figures> at_;
    QMap<QString, Figures> step_;
};

std::optional<double> msOf(const QList<Mark>& marks, const char* name) {
    for (const Mark& mark : marks)
        if (mark.name == QLatin1String(name)) return mark.ms;
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    TestEnvironment environment;
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    DictationRoad::Options options;
    options.environment.insert(QString::fromLatin1(quillora::TraceMarks::environmentVariable), QStringLiteral("1"));
    DictationRoad road(options);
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

    Figures toUpload, toKeystroke, toText, engineTime, ownShare;
    // The start of each recording, from the end of the hold time: the microphone opens, and
    // the recording runs once its file is created.
    Figures toMicrophone, toRecording;
    std::optional<double> firstMicrophone, firstRecording;
    Split split;
    int failures = 0;
    road.keyboard().setCapsLock(false);
    for (int run = 1; run <= runs; ++run) {
        road.target().reset();
        requestAt.reset();
        const qsizetype pressLine = road.app().lines().size();
        // Stamped before the key goes out: the X server may hand the event on before the
        // sync's reply wakes this thread, which would shorten every figure.
        const auto pressedAt = Clock::now();
        road.keyboard().key("Caps_Lock", true);
        QTest::qWait(kHoldMs);
        const qsizetype firstLine = road.app().lines().size();
        const auto releasedAt = Clock::now();
        road.keyboard().key("Caps_Lock", false);
        const QList<Mark> startMarks = marksSince(road.app(), pressLine, pressedAt, firstLine);
        const std::optional<double> holdOver = msOf(startMarks, "app: hold time over");
        const std::optional<double> microphone = msOf(startMarks, "recorder: microphone open");
        const std::optional<double> recording = msOf(startMarks, "recorder: file created");
        if (holdOver && microphone) {
            toMicrophone.add(*microphone - *holdOver);
            if (run == 1) firstMicrophone = *microphone - *holdOver;
        }
        if (holdOver && recording) {
            toRecording.add(*recording - *holdOver);
            if (run == 1) firstRecording = *recording - *holdOver;
        }
        if (!road.waitForPaste(20000) || !road.target().pasteKeystrokeAt()) {
            std::printf("run %2d: nothing pasted within 20 s\n", run);
            ++failures;
            continue;
        }
        QTest::qWait(700);  // the tray settles before the next dictation, and the last marks arrive
        const double keystroke = msBetween(releasedAt, *road.target().pasteKeystrokeAt());
        const double text = msBetween(releasedAt, *road.target().textChangedAt());
        const double upload = requestAt ? msBetween(releasedAt, *requestAt) : -1;
        toKeystroke.add(keystroke);
        toText.add(text);
        if (requestAt) toUpload.add(upload);
        const QList<Mark> marks = marksSince(road.app(), firstLine, releasedAt);
        split.add(marks);
        // The engine's time: from the whole request in its hands to its answer read by the
        // program, which is the loopback's work and the way back.
        const std::optional<double> answered = msOf(marks, "stt: answer read");
        std::optional<double> engine;
        if (requestAt && answered) engine = *answered - upload;
        if (engine) {
            engineTime.add(*engine);
            ownShare.add(keystroke - kPrescribedWaitsMs - *engine);
        }
        std::printf("run %2d: upload %7.1f ms, Ctrl+V %7.1f ms, text %7.1f ms, engine %5.1f ms\n", run, upload,
                    keystroke, text, engine.value_or(-1));
        std::fflush(stdout);
    }

    std::printf("\nkey release -> ... (hold %d ms, loopback engine answering at once)\n", kHoldMs);
    toUpload.print("upload reaches the engine");
    toKeystroke.print("paste keystroke in the window");
    toText.print("pasted text in the window");
    engineTime.print("engine's time (request to answer)");
    ownShare.print("application's own share");
    split.print();
    std::printf("\nthe start (ms after the hold time is over; the first recording of the run opens FFmpeg)\n");
    toMicrophone.print("microphone open");
    toRecording.print("recording runs (file created)");
    if (firstMicrophone && firstRecording)
        std::printf("%-34s microphone open %.1f ms, recording runs %.1f ms\n", "first recording of the run",
                    *firstMicrophone, *firstRecording);
    std::printf("\nthe application's own share = paste keystroke - fixed waits (%d ms) - engine's time\n",
                kPrescribedWaitsMs);
    std::printf("goal: upload reaches the engine within %.0f ms of the release (median): %s\n", kUploadGoalMs,
                toUpload.median() <= kUploadGoalMs ? "met" : "not met");
    std::printf("goal: the application's own share within %.0f ms (median): %s\n", kOwnShareGoalMs,
                !ownShare.values.empty() && ownShare.median() <= kOwnShareGoalMs ? "met" : "not met");
    std::printf("goal: paste keystroke under %d ms: %s\n", kGoalMs, toKeystroke.median() < kGoalMs ? "met" : "not met");
    std::printf("of which fixed waits before the paste: %d ms; the rest of the road: median %.1f ms\n",
                kPrescribedWaitsMs, toKeystroke.median() - kPrescribedWaitsMs);
    if (failures) std::printf("%d of %d runs pasted nothing\n", failures, runs);
    return failures ? 1 : 0;
}
