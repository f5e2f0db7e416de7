#pragma once

#include <QDeadlineTimer>
#include <QSignalSpy>

#include "core/services/transcription/transcription_queue.h"

namespace quillora::test {

// Waits until `queue` has no job running or waiting and no enqueue still storing one (an
// enqueue awaiting its insert is not yet in the list, so "no job" alone is not drained).
// False on the time-out.
inline bool waitForQueueDrained(TranscriptionQueue& queue, int timeoutMs = 10000) {
    QSignalSpy idle(&queue, &TranscriptionQueue::idle);
    const QDeadlineTimer deadline(timeoutMs);
    while (!queue.isIdle() || !queue.getQueuedNoteIds().isEmpty()) {
        if (deadline.hasExpired() || !idle.wait(int(std::max<qint64>(1, deadline.remainingTime())))) return false;
    }
    return true;
}

}  // namespace quillora::test
