#pragma once

#include <QEventLoop>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>
#include <variant>

namespace quillora::test {

namespace detail {
template <class T, class Slot>
QCoro::Task<> driveTask(QCoro::Task<T>& task, Slot& slot, std::exception_ptr& error, bool& done, QEventLoop& loop) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
        } else {
            slot.emplace(co_await task);
        }
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
}  // namespace detail

// Waits for a task in a nested event loop and returns its result, rethrowing what the
// task threw (QCoro::waitFor of QCoro 0.8 never returns when the task throws).
template <class T>
T awaitTask(QCoro::Task<T>&& task) {
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> slot;
    auto driver = detail::driveTask(task, slot, error, done, loop);
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*slot);
}

}  // namespace quillora::test
