#include "core/services/backup/transfer_progress_reporter.h"

#include <QMutexLocker>
#include <QThread>

namespace quillora {

namespace {

// About two frames: a bar does not move visibly faster, and a fast copy would otherwise
// queue thousands of redraws.
constexpr qint64 kMinimumGapMs = 30;

bool isBehind(const TransferProgress& next, const TransferProgress& last) {
    if (next.hasTotal() && last.hasTotal()) return *next.fraction() < *last.fraction();
    if (!next.hasTotal() && last.hasTotal()) return true;  // a known total is never forgotten
    return next.done < last.done;
}

}  // namespace

TransferProgressReporter::TransferProgressReporter(TransferProgressCallback callback, Unit unit)
    : callback_(std::move(callback)), unit_(unit), context_(std::make_unique<QObject>()) {
    seen_.unit = unit;
}

TransferProgressReporter::~TransferProgressReporter() {
    if (!callback_ || QThread::currentThread() != context_->thread()) return;
    TransferProgress furthest;
    {
        QMutexLocker lock(&mutex_);
        furthest = seen_;
    }
    // Nothing was counted at all: there is nothing to show.
    if (furthest.done > 0 || furthest.hasTotal()) deliver(furthest);
}

void TransferProgressReporter::report(qint64 done, qint64 total) {
    if (!callback_) return;
    TransferProgress next{std::max<qint64>(done, 0), std::max<qint64>(total, 0), unit_};
    if (next.hasTotal()) next.done = std::min(next.done, next.total);
    {
        QMutexLocker lock(&mutex_);
        if (isBehind(next, seen_)) return;
        seen_ = next;
        const bool closesPhase = next.hasTotal() && next.done == next.total;
        if (!closesPhase && sinceSent_.isValid() && sinceSent_.elapsed() < kMinimumGapMs) return;
        sinceSent_.start();
    }
    if (QThread::currentThread() == context_->thread())
        deliver(next);
    else
        QMetaObject::invokeMethod(context_.get(), [this, next] { deliver(next); }, Qt::QueuedConnection);
}

void TransferProgressReporter::finish() {
    qint64 total = 0;
    {
        QMutexLocker lock(&mutex_);
        total = seen_.hasTotal() ? seen_.total : seen_.done;
    }
    // Without any unit counted there is no figure to end on.
    if (total > 0) report(total, total);
}

std::function<void(qint64, qint64)> TransferProgressReporter::sink() {
    return [this](qint64 done, qint64 total) { report(done, total); };
}

void TransferProgressReporter::deliver(TransferProgress progress) {
    // A queued report can arrive after a later one was delivered directly.
    if (delivered_ && (isBehind(progress, *delivered_) || progress == *delivered_)) return;
    delivered_ = progress;
    callback_(progress);
}

}  // namespace quillora
