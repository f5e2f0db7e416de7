// Progress reported from workers reaches its dialog on the UI thread, in order, never
// backwards, thinned out but never without its last figure.
#include "core/services/backup/transfer_progress_reporter.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <QtConcurrent>
#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// Collects what a reporter delivers. The callback keeps a pointer to this object, so it has to
// outlive the reporter: the tests declare it outside the reporter's block and read it after that
// block closes.
struct Received {
    QList<TransferProgress> reports;
    bool offThread = false;
    TransferProgressCallback callback() {
        return [this](const TransferProgress& p) {
            // Set once and never cleared, so a single call on a wrong thread is enough to fail the
            // test.
            if (QThread::currentThread() != qApp->thread()) offThread = true;
            reports << p;
        };
    }
};

}  // namespace

TEST(TransferProgressReporter, WorkerReportsArriveOnTheOwnThreadRisingAndEndWithTheWhole) {
    Received received;
    {
        TransferProgressReporter reporter(received.callback());
        auto sink = reporter.sink();
        QFuture<void> work = QtConcurrent::run([sink] {
            // 1001 reports with eleven pauses of 40 ms, about 0.44 s in all. The limits of 3 and
            // 200 below are wide on purpose, as timing varies between machines.
            for (qint64 done = 0; done <= 1000; ++done) {
                sink(done, 1000);
                if (done % 100 == 0) QThread::msleep(40);  // past the thinning gap now and then
            }
        });
        while (!work.isFinished()) QTest::qWait(5);
        QTest::qWait(20);
        reporter.finish();
    }
    ASSERT_GE(received.reports.size(), 3) << "the reports were thinned to nothing";
    EXPECT_LT(received.reports.size(), 200) << "a thousand reports in a few tenths of a second are thinned out";
    EXPECT_FALSE(received.offThread);
    // Strictly greater, so finish() must not show 1000 a second time if it was already delivered.
    for (qsizetype i = 1; i < received.reports.size(); ++i)
        EXPECT_GT(received.reports[i].done, received.reports[i - 1].done) << "report " << i;
    EXPECT_EQ(received.reports.last(), (TransferProgress{1000, 1000}));
}

// A report is judged by its share as well as its figure: 60 of 200 is 30 %, below the 50 % already
// shown, so it is dropped. 10 of 40 after 10 of an unknown total passes, as the total is news, and
// 150 of 100 is cut to 100.
TEST(TransferProgressReporter, NeverGoesBackAndKeepsAKnownTotal) {
    const struct {
        const char* label;
        QList<QPair<qint64, qint64>> sent;  // done, total
        QList<QPair<qint64, qint64>> shown;
    } cases[] = {
        {"a smaller figure", {{50, 100}, {40, 100}, {100, 100}}, {{50, 100}, {100, 100}}},
        {"a share that falls with a larger total", {{50, 100}, {60, 200}}, {{50, 100}}},
        {"a total forgotten", {{10, 100}, {20, 0}}, {{10, 100}}},
        {"a total found", {{10, 0}, {10, 40}, {40, 40}}, {{10, 0}, {10, 40}, {40, 40}}},
        {"more than the total", {{150, 100}}, {{100, 100}}},
    };
    for (const auto& c : cases) {
        Received received;
        {
            TransferProgressReporter reporter(received.callback());
            for (const auto& [done, total] : c.sent) {
                // Past the thinning gap: only the rules below decide what is shown.
                QTest::qWait(35);
                reporter.report(done, total);
            }
        }
        // Read only after the reporter is gone, so anything its destruction delivers is compared
        // too.
        QList<QPair<qint64, qint64>> shown;
        for (const TransferProgress& p : received.reports) shown << qMakePair(p.done, p.total);
        EXPECT_EQ(shown, c.shown) << c.label;
    }
}

TEST(TransferProgressReporter, AFailedWorkShowsHowFarItCameAndFinishCountsWhatWasDone) {
    Received failed;
    {
        TransferProgressReporter reporter(failed.callback());
        auto sink = reporter.sink();
        // Reports still on their way, and one thinned out, when the work gives up.
        QtConcurrent::run([sink] {
            sink(10, 100);
            sink(30, 100);
        }).waitForFinished();
    }
    ASSERT_FALSE(failed.reports.isEmpty());
    // waitForFinished runs no event loop here, so the last figure has to be shown by the time the
    // reporter is destroyed, without finish() being called. It stays at 30 of 100, as the work did
    // not complete.
    EXPECT_EQ(failed.reports.last(), (TransferProgress{30, 100}));
    QCoreApplication::processEvents();  // what was queued arrives at nothing

    Received unannounced;
    {
        TransferProgressReporter reporter(unannounced.callback());
        // A total of 0 means unknown. finish() then takes the last figure as the total, which
        // gives 700 of 700.
        reporter.report(700, 0);
        reporter.finish();
    }
    EXPECT_EQ(unannounced.reports.last(), (TransferProgress{700, 700})) << "the whole is what arrived";

    Received nothing;
    {
        TransferProgressReporter reporter(nothing.callback());
        reporter.finish();
    }
    EXPECT_TRUE(nothing.reports.isEmpty()) << "no figure without anything counted";
}

}  // namespace quillora::test
