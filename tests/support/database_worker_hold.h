#pragma once

#include "core/database/app_database.h"
#include "support/task_waiter.h"

#include <QSemaphore>
#include <memory>

namespace quillora::test {

// Keeps the database worker busy until released (at the latest when it goes), so the store
// calls made meanwhile wait there instead of being answered before they are awaited.
class DatabaseWorkerHold {
public:
    explicit DatabaseWorkerHold(AppDatabase& database)
        : held_(database.run([gate = gate_](const SqlConnection&) {
              gate->acquire();
              return 0;
          })) {}
    ~DatabaseWorkerHold() {
        release();
        TaskWaiter::wait(std::move(held_));
    }
    DatabaseWorkerHold(const DatabaseWorkerHold&) = delete;
    DatabaseWorkerHold& operator=(const DatabaseWorkerHold&) = delete;
    void release() {
        if (!released_) gate_->release();
        released_ = true;
    }

private:
    std::shared_ptr<QSemaphore> gate_ = std::make_shared<QSemaphore>();
    bool released_ = false;
    QCoro::Task<int> held_;
};

}  // namespace quillora::test
