#pragma once

#include "task_waiter.h"

namespace quillora::test {

// Short name kept for the store and settings tests; the waiting itself lives in TaskWaiter.
template <class T>
T awaitTask(QCoro::Task<T>&& task) {
    return TaskWaiter::wait(std::move(task));
}

}  // namespace quillora::test
