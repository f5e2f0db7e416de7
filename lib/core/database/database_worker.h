#pragma once

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent>
#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

namespace quillora {

// The outcome of one job on the worker: its value, or the exception it raised, carried
// back to the awaiting coroutine unchanged.
template <class T>
struct WorkerOutcome {
    std::optional<T> value;
    std::exception_ptr error;
};

// The database's own thread: one worker that runs jobs one at a time in submission
// order, so the single SQLite connection is never used by two threads at once.
class DatabaseWorker {
public:
    DatabaseWorker() {
        pool_.setMaxThreadCount(1);
        pool_.setExpiryTimeout(-1);
        pool_.setObjectName(QStringLiteral("database-worker"));
    }
    ~DatabaseWorker() { pool_.waitForDone(); }

    template <class F>
    auto submit(F job) {
        using R = std::invoke_result_t<F>;
        using Stored = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
        return QtConcurrent::run(&pool_, [job = std::move(job)]() mutable {
            WorkerOutcome<Stored> outcome;
            try {
                if constexpr (std::is_void_v<R>) {
                    job();
                    outcome.value = std::monostate{};
                } else {
                    outcome.value = job();
                }
            } catch (...) {
                outcome.error = std::current_exception();
            }
            return outcome;
        });
    }

    void waitForDone() { pool_.waitForDone(); }

private:
    QThreadPool pool_;
};

}  // namespace quillora
