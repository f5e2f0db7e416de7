/*
 * Connects the queue's status signal to the desktop service, translating each job status into the
 * desktop layer's own outcome. The returned connection lets the caller disconnect earlier.
 */
#include "core/services/desktop/queue_status_bridge.h"

#include "core/services/desktop/desktop_service.h"
#include "core/services/transcription/transcription_queue.h"

namespace quillora {

QMetaObject::Connection followQueueStatus(TranscriptionQueue& queue, DesktopService& desktop) {
    // With desktop as the context object, Qt drops the connection when either side is destroyed,
    // so the captured reference is not used after that.
    return QObject::connect(&queue, &TranscriptionQueue::statusStream, &desktop,
                            [&desktop](const TranscriptionStatus& event) {
                                QueueJobOutcome outcome = QueueJobOutcome::other;
                                switch (event.status) {
                                case TranscriptionJobStatus::completed: outcome = QueueJobOutcome::completed; break;
                                case TranscriptionJobStatus::failed: outcome = QueueJobOutcome::failed; break;
                                case TranscriptionJobStatus::cancelled: outcome = QueueJobOutcome::cancelled; break;
                                case TranscriptionJobStatus::transcribed: outcome = QueueJobOutcome::transcribed; break;
                                // A status without a counterpart is still passed on, as other.
                                default: break;
                                }
                                desktop.onTranscriptionStatus(event.noteId, outcome);
                            });
}

}  // namespace quillora
