#pragma once

#include <QFuture>
#include <QPromise>
#include <functional>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace quillora {

// Runs asynchronous actions one after another, in the order they were handed in, on the
// event loop. An action that fails hands its error to its own caller and never stops the
// ones queued behind it.
class AsyncLock {
public:
    AsyncLock() : tail_(QtFuture::makeReadyFuture()) {}
    AsyncLock(const AsyncLock&) = delete;
    AsyncLock& operator=(const AsyncLock&) = delete;

    template <typename T>
    QCoro::Task<T> synchronized(std::function<QCoro::Task<T>()> action) {
        const QFuture<void> previous = tail_;
        auto done = std::make_shared<QPromise<void>>();
        done->start();
        tail_ = done->future();
        // Releases the next action however this one ends.
        struct Release {
            std::shared_ptr<QPromise<void>> promise;
            ~Release() { promise->finish(); }
        } release{done};
        if (!previous.isFinished()) co_await previous;
        auto running = action();
        co_return co_await running;
    }

private:
    QFuture<void> tail_;
};

}  // namespace quillora
