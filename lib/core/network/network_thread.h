#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThread>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;
class QObject;

namespace quillora {

// The network thread stopped before (or while) it could run the work handed to it.
class NetworkThreadStopped : public std::runtime_error {
public:
    NetworkThreadStopped() : std::runtime_error("the network thread has stopped") {}
};

// A thread of its own with a network manager living in it. A request sent from here reads
// its body and takes in its answer without waiting for the thread that asked for it, which
// for an upload after a dictation is the busy UI thread. Only the outcome crosses back.
class NetworkThread {
public:
    template <class T>
    using Work = std::function<QCoro::Task<T>(QNetworkAccessManager&)>;

    NetworkThread();
    // Aborts the requests still out (their work ends with the network layer's cancelled
    // outcome) and joins the thread.
    ~NetworkThread();
    NetworkThread(const NetworkThread&) = delete;
    NetworkThread& operator=(const NetworkThread&) = delete;

    // Runs `work` on the network thread; the task completes on the caller's thread with the
    // work's value or rethrows what it threw. NetworkThreadStopped once the thread is gone.
    template <class T>
    QCoro::Task<T> run(Work<T> work) {
        auto resolver = std::make_shared<Resolver<T>>();
        QFuture<Outcome<T>> future = resolver->promise.future();
        const bool dispatched = dispatch([resolver, work = std::move(work)](QNetworkAccessManager* manager) mutable {
            if (manager) runHere<T>(resolver, std::move(work), *manager);
        });
        if (!dispatched) throw NetworkThreadStopped();
        Outcome<T> outcome = co_await future;
        if (outcome.error) std::rethrow_exception(outcome.error);
        co_return std::move(*outcome.value);
    }

    // Runs `job` on the network thread without waiting for it; nothing once it is gone.
    void post(std::function<void(QNetworkAccessManager&)> job);

    // The thread the manager lives in.
    QThread* thread() { return &thread_; }

private:
    template <class T>
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
    };

    // Settles the caller's future exactly once; a job dropped unrun (the thread stopped
    // first) settles it as stopped, so that no caller waits forever.
    template <class T>
    struct Resolver {
        QPromise<Outcome<T>> promise;
        bool settled = false;
        Resolver() { promise.start(); }
        ~Resolver() {
            if (!settled) settle({std::nullopt, std::make_exception_ptr(NetworkThreadStopped())});
        }
        void settle(Outcome<T> outcome) {
            settled = true;
            promise.addResult(std::move(outcome));
            promise.finish();
        }
    };

    template <class T>
    static QCoro::Task<void> runHere(std::shared_ptr<Resolver<T>> resolver, Work<T> work, QNetworkAccessManager& manager) {
        Outcome<T> outcome;
        try {
            QCoro::Task<T> working = work(manager);
            outcome.value = co_await working;
        } catch (...) {
            outcome.error = std::current_exception();
        }
        resolver->settle(std::move(outcome));
    }

    // False once the thread is stopping; the job then never runs. A job that reaches the
    // thread after the manager went gets none.
    bool dispatch(std::function<void(QNetworkAccessManager*)> job);

    QThread thread_;
    QObject* context_ = nullptr;               // lives on thread_, receives the jobs
    QNetworkAccessManager* manager_ = nullptr;  // lives on thread_
    std::atomic<bool> stopping_{false};
};

}  // namespace quillora
