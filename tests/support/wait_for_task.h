#pragma once

#include <QEventLoop>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace quillora::test {

// Runs the event loop until `task` ends and hands back its result or rethrows its error.
// QCoro::waitFor of QCoro 0.8 never returns when the task throws, so tests that expect an
// error use this instead.
template <typename T>
T waitForTask(QCoro::Task<T>&& task) {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) co_await std::move(task);
            else result = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    }();
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

template <typename T>
T waitForTask(QCoro::Task<T>& task) {
    return waitForTask(std::move(task));
}

}  // namespace quillora::test
