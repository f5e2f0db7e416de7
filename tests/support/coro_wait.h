#pragma once

#include <QEventLoop>
#include <exception>
#include <optional>
#include <type_traits>

#include <qcoro/qcorotask.h>

namespace quillora::test {

// Like QCoro::waitFor, but a coroutine that throws rethrows here instead of leaving
// the nested event loop running forever (QCoro 0.8 drops the exception).
template <typename T>
T waitForTask(QCoro::Task<T>&& task) {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto runner = [&](QCoro::Task<T> inner) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(inner);
                result = true;
            } else {
                result = co_await std::move(inner);
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner(std::move(task));
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace quillora::test
