/*
 * Hands work to a `NetworkThread` and checks where it runs and what comes back. `run` calls the
 * work on the network thread with that thread's access manager and returns its value or exception
 * to the waiting caller; `post` queues a job without an answer, and the destructor waits for jobs
 * already queued.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QThread>
#include <stdexcept>

#include "core/network/network_thread.h"
#include "support/task_waiter.h"

namespace quillora {
namespace {

using test::TaskWaiter;

QCoro::Task<QThread*> threadOf(QNetworkAccessManager& manager) { co_return manager.thread(); }

QCoro::Task<int> failing(QNetworkAccessManager&) {
    throw std::invalid_argument("no such host");
    // Never reached, but it makes this function a coroutine, so the error is kept in the task.
    co_return 0;
}

TEST(NetworkThread, WorkRunsBesideTheCallerAndItsValueOrErrorComesBack) {
    NetworkThread network;
    QThread* seenOn = nullptr;
    NetworkThread::Work<QThread*> where = [&seenOn](QNetworkAccessManager& manager) {
        seenOn = QThread::currentThread();
        return threadOf(manager);
    };
    QThread* managerThread = TaskWaiter::wait(network.run(where));
    EXPECT_EQ(seenOn, network.thread());
    EXPECT_EQ(managerThread, network.thread());
    EXPECT_NE(managerThread, QThread::currentThread());

    NetworkThread::Work<int> broken = [](QNetworkAccessManager& manager) { return failing(manager); };
    try {
        TaskWaiter::wait(network.run(broken));
        ADD_FAILURE() << "the work's error was lost";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "no such host");
    }
}

TEST(NetworkThread, PostedJobsRunInTheOrderGiven) {
    // Declared outside the block so that it outlives the thread writing to it.
    std::vector<int> order;
    {
        NetworkThread network;
        for (int i = 0; i < 5; ++i) network.post([&order, i](QNetworkAccessManager&) { order.push_back(i); });
    }  // the thread is joined here, after the jobs already handed to it
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace quillora
