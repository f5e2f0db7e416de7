#pragma once

#include "task_waiter.h"

namespace quillora::test {

// Short name kept for the transcription and security tests; the waiting itself lives in TaskWaiter.
template <typename T>
T waitForTask(QCoro::Task<T>&& task) {
    return TaskWaiter::wait(std::move(task));
}

}  // namespace quillora::test
