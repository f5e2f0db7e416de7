/*
 * Waits for a coroutine and passes its exception to the caller. wait() wraps the task in guard(),
 * which catches the exception into a variable of wait(), so the task that QCoro waits for ends
 * normally and the error is rethrown afterwards.
 */
#pragma once

#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace quillora::test {

// QCoro::waitFor never returns when the task throws; this waits and rethrows instead.
class TaskWaiter {
public:
    template <typename T>
    static T wait(QCoro::Task<T>&& task) {
        std::exception_ptr error;
        if constexpr (std::is_void_v<T>) {
            QCoro::waitFor(guard(std::move(task), error));
            if (error) std::rethrow_exception(error);
        } else {
            auto result = QCoro::waitFor(guard(std::move(task), error));
            if (error) std::rethrow_exception(error);
            return std::move(*result);
        }
    }

private:
    template <typename T>
    static auto guard(QCoro::Task<T> task, std::exception_ptr& error)
        -> QCoro::Task<std::conditional_t<std::is_void_v<T>, void, std::optional<T>>> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                co_return;
            } else {
                co_return co_await std::move(task);
            }
        } catch (...) {
            error = std::current_exception();
        }
        // Reached only after a catch. The empty value is never read, because wait() checks `error`
        // before it dereferences the result.
        if constexpr (!std::is_void_v<T>) co_return std::nullopt;
    }
};

}  // namespace quillora::test
