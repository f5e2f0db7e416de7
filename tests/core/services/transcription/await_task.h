#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <exception>
#include <optional>

namespace quillora::test {

namespace detail {

template <typename T>
QCoro::Task<> runToEnd(QCoro::Task<T>& task, std::optional<T>& result, std::exception_ptr& error, bool& done, QEventLoop& loop) {
    try {
        result = co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

}  // namespace detail

// Runs the event loop until `task` ends and answers its value or rethrows its failure.
// QCoro 0.8's waitFor never returns when the awaited coroutine throws.
template <typename T>
T awaitTask(QCoro::Task<T>&& task) {
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = detail::runToEnd(task, result, error, done, loop);
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    return std::move(*result);
}

}  // namespace quillora::test
