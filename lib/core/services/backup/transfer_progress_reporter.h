#pragma once

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <memory>

#include "core/services/backup/transfer_progress.h"

namespace quillora {

// Hands the progress of work that runs partly on workers to a callback on the thread
// that made the reporter, in order and never backwards: a report below the last one is
// dropped, so a late one from a worker cannot make the bar jump back. Reports closer
// together than a frame or two are thinned out, except the last of a phase (done equals
// total). When the reporter goes, on its own thread, the furthest report not yet
// delivered is delivered first: a failure shows how far the work came.
class TransferProgressReporter {
public:
    using Unit = TransferProgress::Unit;

    explicit TransferProgressReporter(TransferProgressCallback callback, Unit unit = Unit::bytes);
    ~TransferProgressReporter();
    TransferProgressReporter(const TransferProgressReporter&) = delete;
    TransferProgressReporter& operator=(const TransferProgressReporter&) = delete;

    // From any thread. A total of 0: not known.
    void report(qint64 done, qint64 total);
    // The work has ended well: the last report is its whole total (or what was done,
    // without one).
    void finish();
    // For workers: a plain callable that reports through this reporter.
    std::function<void(qint64 done, qint64 total)> sink();

private:
    void deliver(TransferProgress progress);

    TransferProgressCallback callback_;
    Unit unit_;
    std::unique_ptr<QObject> context_;
    QMutex mutex_;
    QElapsedTimer sinceSent_;
    TransferProgress seen_;  // the furthest one reported, sent or thinned out
    std::optional<TransferProgress> delivered_;  // the last one delivered, on the owner's thread
};

}  // namespace quillora
