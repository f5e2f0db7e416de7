#pragma once

#include <QSignalSpy>

#include "core/services/transcription/transcription_queue.h"

namespace quillora::test {

// Waits until `queue` has no job running or waiting. A queue that finished before the
// call (while an enqueue was awaited, say) counts as drained. False on the time-out.
inline bool waitForQueueDrained(TranscriptionQueue& queue, int timeoutMs = 10000) {
    if (!queue.isBusy() && queue.getQueuedNoteIds().isEmpty()) return true;
    QSignalSpy drained(&queue, &TranscriptionQueue::drained);
    return drained.wait(timeoutMs);
}

}  // namespace quillora::test
