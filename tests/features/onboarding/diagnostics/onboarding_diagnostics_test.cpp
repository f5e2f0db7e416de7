// Rage clicks, slow and failing first-run steps, on a clock that moves only when told.
#include "features/onboarding/diagnostics/onboarding_diagnostics.h"

#include <gtest/gtest.h>
#include <stdexcept>

#include "fakes/fake_timer_scheduler.h"
#include "features/onboarding/diagnostics/onboarding_diagnostics_sink.h"
#include "support/await_task.h"

namespace quillora::test {

namespace {

// Checks when the diagnostics report repeated presses and slow or failing steps, with every wait
// run on a fake scheduler. The watcher writes to a recording sink, which stamps each report with
// the fake time so that tests can check the exact millisecond. Tests press buttons or wrap a step
// in monitor, advance the clock, and then read the sink. Nothing that waits on the scheduler moves
// until a test advances it, so an advance has to come before a watched step is awaited.
struct Report {
    QString kind;  // "breadcrumb", a warning's kind, or "async_error"
    QString subject;
    int page = 0;
    QVariantMap data;
    qint64 at = 0;  // fake time of the report
};

// Keeps reports in the order they arrive, breadcrumbs and warnings in one list. With fail set,
// each call throws before it records, so the list stays empty.
class RecordingSink : public OnboardingDiagnosticsSink {
public:
    explicit RecordingSink(FakeTimerScheduler& timers) : timers_(timers) {}
    void addActionBreadcrumb(OnboardingAction action, int pageIndex) override {
        failIfAsked();
        reports.append({QStringLiteral("breadcrumb"), onboardingActionName(action), pageIndex, {}, timers_.now()});
    }
    void captureWarning(const QString& kind, const QString& subject, int pageIndex,
                        const QVariantMap& data) override {
        failIfAsked();
        reports.append({kind, subject, pageIndex, data, timers_.now()});
    }
    void captureAsyncError(OnboardingAsyncOperation operation, int pageIndex, const QString& errorType) override {
        failIfAsked();
        reports.append({QStringLiteral("async_error"), onboardingAsyncOperationName(operation), pageIndex,
                        {{QStringLiteral("error_type"), errorType}}, timers_.now()});
    }
    // Everything but breadcrumbs, so async errors count as warnings here too.
    QList<Report> warnings() const {
        QList<Report> list;
        for (const Report& r : reports)
            if (r.kind != QStringLiteral("breadcrumb")) list.append(r);
        return list;
    }

    QList<Report> reports;
    bool fail = false;

private:
    void failIfAsked() const {
        if (fail) throw std::runtime_error("crash-report client is down");
    }
    // Held by reference: the scheduler must outlive the sink.
    FakeTimerScheduler& timers_;
};

// A type of its own lets tests tell the step's error from the plain runtime_error of a broken
// sink. Its message holds personal text, so a report that quoted it would be noticed.
class StepFailed : public std::runtime_error {
public:
    StepFailed() : std::runtime_error("user@example.com could not be saved") {}
};

// A watched step that takes `ms` of fake time and then answers 42 or fails.
QCoro::Task<int> step(FakeTimerScheduler& timers, int ms, bool fails) {
    // The step resumes only when a test advances the scheduler. That holds for 0 ms as well, which
    // is why tests call advance(0) before they await.
    co_await timers.delay(ms);
    if (fails) throw StepFailed();
    co_return 42;
}

// The members are declared in the order they depend on each other: the sink and the watcher hold
// the scheduler, and the watcher holds the sink. The watcher's clock is the start time plus the
// fake time, so press times and timers agree.
class OnboardingDiagnosticsTest : public ::testing::Test {
protected:
    const QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    FakeTimerScheduler timers;
    RecordingSink sink{timers};
    OnboardingDiagnostics diagnostics{sink, timers, [this] { return start.addMSecs(timers.now()); }};

    // Presses `action` at the given fake times (ms from now).
    void pressAt(OnboardingAction action, const QList<int>& times, int page = 1) {
        // Times count from the moment of the call and must not go down. With {0, 100, 200} the
        // clock advances by 0, 100 and 100 ms, and it stays at the last press afterwards.
        const qint64 origin = timers.now();
        for (int t : times) {
            timers.advance(static_cast<int>(origin + t - timers.now()));
            diagnostics.recordInteraction(action, page);
        }
    }
};

struct RageCase {
    const char* name;
    QList<int> presses;
    int reportAt;    // fake time of the report, -1: none
    int clickCount;  // in the report
};

}  // namespace

// The check is due 750 ms after the oldest press still inside the two-second window, or at once if
// that moment has passed. Presses at 0, 250 and 500 report at 750; at 0, 900 and 1800 they report
// at 1800. With 0, 2100, 2200 and 2300 the first has aged out, so the report comes at 2100 + 750 =
// 2850. A press exactly 2000 ms old still counts.
TEST_F(OnboardingDiagnosticsTest, RageClickTable) {
    const QList<RageCase> cases = {
        {"three presses within 500 ms", {0, 250, 500}, 750, 3},
        {"a fourth press moves nothing but the count", {0, 250, 500, 600}, 750, 4},
        {"three presses 900 ms apart: checked at once", {0, 900, 1800}, 1800, 3},
        {"the third press exactly 2 s after the first", {0, 1000, 2000}, 2000, 3},
        {"spread over 2.5 s: the first is dropped", {0, 1250, 2500}, -1, 0},
        {"two presses only", {0, 100}, -1, 0},
        {"first press ages out, three recent ones remain", {0, 2100, 2200, 2300}, 2850, 3},
    };
    for (const RageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, because a watcher reports a button only once and all cases press
        // the same one.
        FakeTimerScheduler clock;
        RecordingSink recorder(clock);
        OnboardingDiagnostics watcher(recorder, clock, [&] { return start.addMSecs(clock.now()); });
        for (int t : c.presses) {
            clock.advance(static_cast<int>(t - clock.now()));
            watcher.recordInteraction(OnboardingAction::skip, 2);
        }
        // Runs what is due right now, such as the check of the 900 ms case, without moving the
        // clock.
        clock.advance(0);
        if (c.reportAt >= 0 && c.reportAt > clock.now()) {
            // Stops one millisecond short of the due time, at 749 for a report at 750, to show
            // that it does not come early.
            clock.advance(static_cast<int>(c.reportAt - 1 - clock.now()));
            EXPECT_TRUE(recorder.warnings().isEmpty()) << "reported before " << c.reportAt << " ms";
        }
        // Ten more seconds bring out a late or second report, and show that the cases with -1 stay
        // silent.
        clock.advance(10'000);
        const QList<Report> warnings = recorder.warnings();
        if (c.reportAt < 0) {
            EXPECT_TRUE(warnings.isEmpty());
            continue;
        }
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(warnings[0].kind, "rage_click");
        EXPECT_EQ(warnings[0].subject, "skip");
        EXPECT_EQ(warnings[0].page, 2);
        EXPECT_EQ(warnings[0].at, c.reportAt);
        EXPECT_EQ(warnings[0].data.value("click_count").toInt(), c.clickCount);
        EXPECT_EQ(warnings[0].data.value("window_ms").toInt(), 2000);
        // Taking the warnings away leaves the breadcrumbs, one for each press.
        EXPECT_EQ(recorder.reports.size() - warnings.size(), c.presses.size()) << "one breadcrumb per press";
    }
}

TEST_F(OnboardingDiagnosticsTest, EveryPressLeavesABreadcrumbWithItsPage) {
    diagnostics.recordInteraction(OnboardingAction::welcomeContinue, 0);
    diagnostics.recordInteraction(OnboardingAction::saveGroqKey, 3);
    ASSERT_EQ(sink.reports.size(), 2);
    EXPECT_EQ(sink.reports[0].kind, "breadcrumb");
    EXPECT_EQ(sink.reports[0].subject, "welcomeContinue");
    EXPECT_EQ(sink.reports[1].subject, "saveGroqKey");
    EXPECT_EQ(sink.reports[1].page, 3);
}

// Covers both ways to cancel: a response to one button, and a page response that needs no button.
// Each comes 200 ms after the first press, well before the check at 750.
TEST_F(OnboardingDiagnosticsTest, AResponseBeforeTheCheckReportsNothing) {
    pressAt(OnboardingAction::importDemo, {0, 100, 200});
    diagnostics.recordResponse(OnboardingAction::importDemo);
    pressAt(OnboardingAction::complete, {0, 100, 200});
    diagnostics.recordPageResponse();
    EXPECT_EQ(diagnostics.pendingInteractionCount(), 0);
    timers.advance(5000);
    EXPECT_TRUE(sink.warnings().isEmpty());
    // No timer may be left in the scheduler once its time has passed.
    EXPECT_EQ(timers.pendingCount(), 0);
}

TEST_F(OnboardingDiagnosticsTest, AResponseToAnotherButtonDoesNotStopTheCheck) {
    pressAt(OnboardingAction::openGroqKeys, {0, 100, 200}, 4);
    diagnostics.recordResponse(OnboardingAction::pasteGroqKey);
    // The last press was at 200 ms, so this runs to 1200, beyond the check due at 750.
    timers.advance(1000);
    ASSERT_EQ(sink.warnings().size(), 1);
    EXPECT_EQ(sink.warnings()[0].subject, "openGroqKeys");
    EXPECT_EQ(sink.warnings()[0].page, 4) << "the page of the last press";
}

TEST_F(OnboardingDiagnosticsTest, ARageClickIsReportedOncePerButtonAndRun) {
    pressAt(OnboardingAction::skip, {0, 100, 200});
    timers.advance(1000);
    // Again enough presses for a report, but the key "rage_click:skip" is already taken, so
    // nothing is added. Another button has its own key and is reported below.
    pressAt(OnboardingAction::skip, {0, 100, 200});
    timers.advance(1000);
    pressAt(OnboardingAction::skipAi, {0, 100, 200});
    timers.advance(1000);
    const QList<Report> warnings = sink.warnings();
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[0].subject, "skip");
    EXPECT_EQ(warnings[1].subject, "skipAi");
    EXPECT_EQ(diagnostics.reportedKeys(), (QSet<QString>{"rage_click:skip", "rage_click:skipAi"}));
}

TEST_F(OnboardingDiagnosticsTest, ABrokenSinkNeverDisturbsThePages) {
    sink.fail = true;
    // Each press already makes the sink throw on its breadcrumb, and the watcher has to swallow
    // that.
    pressAt(OnboardingAction::downloadWhisper, {0, 100, 200});
    EXPECT_NO_THROW(timers.advance(1000));
    auto failing = diagnostics.monitor(OnboardingAsyncOperation::demoDownload, step(timers, 0, true), 1);
    timers.advance(0);
    // The caller must get the step's own error. The sink's failure is a plain runtime_error and
    // would not match the derived type asked for here.
    EXPECT_THROW(awaitTask(std::move(failing)), StepFailed);
    EXPECT_TRUE(sink.reports.isEmpty());
}

TEST_F(OnboardingDiagnosticsTest, AStepWithinItsLimitReportsNothingAndKeepsItsResult) {
    // No limit is given, so the default of five seconds applies and 4900 ms is just inside it.
    auto watched = diagnostics.monitor(OnboardingAsyncOperation::completePersistence, step(timers, 4900, false), 5);
    timers.advance(4900);
    // Moves on to 5900 ms, past the limit, to show that a finished step no longer sets off the
    // time-out.
    timers.advance(1000);
    EXPECT_EQ(awaitTask(std::move(watched)), 42);
    EXPECT_TRUE(sink.warnings().isEmpty());
}

TEST_F(OnboardingDiagnosticsTest, ASlowStepIsReportedAtItsLimit) {
    // The step takes 31 s against a limit of 30 s: silent at 29,999 ms, reported at 30,000, and
    // finished at 31,000 with its result intact.
    auto watched = diagnostics.monitor(OnboardingAsyncOperation::demoDownload, step(timers, 31'000, false), 2,
                                       std::chrono::seconds(30));
    timers.advance(29'999);
    EXPECT_TRUE(sink.warnings().isEmpty());
    timers.advance(1);
    ASSERT_EQ(sink.warnings().size(), 1);
    const Report report = sink.warnings()[0];
    EXPECT_EQ(report.kind, "async_timeout");
    EXPECT_EQ(report.subject, "demoDownload");
    EXPECT_EQ(report.page, 2);
    EXPECT_EQ(report.data, (QVariantMap{{"threshold_ms", 30000}}));
    timers.advance(1000);
    EXPECT_EQ(awaitTask(std::move(watched)), 42) << "a late step still delivers its result";
    // Finishing late adds no second report.
    EXPECT_EQ(sink.warnings().size(), 1);
}

TEST_F(OnboardingDiagnosticsTest, AFailingStepIsReportedOnceByItsTypeOnly) {
    auto first = diagnostics.monitor(OnboardingAsyncOperation::skipPersistence, step(timers, 0, true), 3);
    timers.advance(0);
    EXPECT_THROW(awaitTask(std::move(first)), StepFailed);
    auto second = diagnostics.monitor(OnboardingAsyncOperation::skipPersistence, step(timers, 0, true), 3);
    timers.advance(0);
    EXPECT_THROW(awaitTask(std::move(second)), StepFailed);
    // Runs past the five-second limit of both steps, so a time-out still pending after the failure
    // would show up.
    timers.advance(10'000);
    const QList<Report> warnings = sink.warnings();
    ASSERT_EQ(warnings.size(), 1) << "no time-out after a failure, no second error";
    EXPECT_EQ(warnings[0].kind, "async_error");
    EXPECT_EQ(warnings[0].subject, "skipPersistence");
    EXPECT_EQ(warnings[0].page, 3);
    const QString type = warnings[0].data.value("error_type").toString();
    // Only the end is compared, because compilers write the unnamed namespace before it in
    // different ways.
    EXPECT_TRUE(type.endsWith("::StepFailed")) << type.toStdString();
    EXPECT_FALSE(type.contains("example.com")) << "the error's text is never sent";
}

TEST_F(OnboardingDiagnosticsTest, AStepThatFailsAfterItsLimitIsReportedTwice) {
    auto watched = diagnostics.monitor(OnboardingAsyncOperation::completePersistence, step(timers, 6000, true), 1);
    // One advance covers both events, yet the reports carry 5000 and 6000: the scheduler sets its
    // time to each timer as it fires.
    timers.advance(7000);
    EXPECT_THROW(awaitTask(std::move(watched)), StepFailed);
    const QList<Report> warnings = sink.warnings();
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[0].kind, "async_timeout");
    EXPECT_EQ(warnings[0].at, 5000);
    EXPECT_EQ(warnings[1].kind, "async_error");
    EXPECT_EQ(warnings[1].at, 6000);
}

TEST_F(OnboardingDiagnosticsTest, TimersThatOutliveTheWatcherDoNothing) {
    FakeTimerScheduler clock;
    RecordingSink recorder(clock);
    auto watcher = std::make_unique<OnboardingDiagnostics>(recorder, clock);
    for (int i = 0; i < 3; ++i) watcher->recordInteraction(OnboardingAction::setupLater, 0);
    auto watched = watcher->monitor(OnboardingAsyncOperation::demoDownload, step(clock, 100, false), 0);
    // Destroyed while a rage-click check, a step of 100 ms and a time limit are all outstanding.
    // The advance below runs past them all, and a callback that still used the watcher would touch
    // freed memory.
    watcher.reset();
    EXPECT_NO_THROW(clock.advance(10'000));
    EXPECT_TRUE(recorder.warnings().isEmpty());
}

// These names become the subjects of reports and part of the once-only keys, so renaming a value
// changes what is sent.
TEST(OnboardingDiagnosticsNames, NamesAreTheValueNames) {
    EXPECT_EQ(onboardingActionName(OnboardingAction::openProviderSettings), "openProviderSettings");
    EXPECT_EQ(onboardingActionName(OnboardingAction::complete), "complete");
    EXPECT_EQ(onboardingAsyncOperationName(OnboardingAsyncOperation::demoDownload), "demoDownload");
}

}  // namespace quillora::test
