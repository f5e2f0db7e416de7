/*
 * Checks that AsyncLock runs actions one at a time in call order, even after one throws, and hands
 * back their results; each step logs its start and end around a sleep, so an overlap would show in
 * the trace.
 */
#include "core/utils/async_lock.h"

#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

#include "support/task_waiter.h"

using quillora::test::TaskWaiter;
#include <qcoro/qcorotimer.h>
#include <stdexcept>

using quillora::AsyncLock;

namespace {

QCoro::Task<void> sleepMs(int ms) {
    QTimer timer;
    timer.setSingleShot(true);
    // The timer must run before the await: QCoro does not suspend on an inactive timer, so the
    // sleep would end at once.
    timer.start(ms);
    co_await timer;
}

// The name is taken by value so the coroutine frame keeps it across the sleep, while the trace is
// a bare pointer that must outlive the task.
QCoro::Task<void> step(QStringList* trace, QString name, int ms, bool fail) {
    *trace << name + QStringLiteral(" start");
    co_await sleepMs(ms);
    *trace << name + QStringLiteral(" end");
    if (fail) throw std::runtime_error("boom");
}

TEST(AsyncLock, RunsActionsOneAfterAnotherInOrderEvenAfterAFailure) {
    AsyncLock lock;
    QStringList trace;
    const auto action = [&trace](QString name, int ms, bool fail) {
        return [&trace, name, ms, fail] { return step(&trace, name, ms, fail); };
    };
    // The first action is the slowest: without the lock the others would finish first.
    auto a = lock.synchronized<void>(action(QStringLiteral("a"), 30, false));
    auto b = lock.synchronized<void>(action(QStringLiteral("b"), 1, true));
    auto c = lock.synchronized<void>(action(QStringLiteral("c"), 1, false));
    TaskWaiter::wait(std::move(a));
    EXPECT_THROW(TaskWaiter::wait(std::move(b)), std::runtime_error);
    TaskWaiter::wait(std::move(c));
    EXPECT_EQ(trace, (QStringList{"a start", "a end", "b start", "b end", "c start", "c end"}));
}

TEST(AsyncLock, HandsBackTheActionsResult) {
    AsyncLock lock;
    auto task = lock.synchronized<int>([]() -> QCoro::Task<int> { co_return 42; });
    EXPECT_EQ(TaskWaiter::wait(std::move(task)), 42);
}

}  // namespace
