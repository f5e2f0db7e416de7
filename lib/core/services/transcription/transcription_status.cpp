/*
 * Turns job stages and status events into text. The event's text is built on the stage's name, so
 * a renamed stage shows up in both.
 */
#include "core/services/transcription/transcription_status.h"

namespace quillora {

QString transcriptionJobStatusName(TranscriptionJobStatus status) {
    // With no default label, compilers that check enum switches can warn when a new stage has no
    // name here.
    switch (status) {
    case TranscriptionJobStatus::queued: return QStringLiteral("queued");
    case TranscriptionJobStatus::processing: return QStringLiteral("processing");
    case TranscriptionJobStatus::transcribed: return QStringLiteral("transcribed");
    case TranscriptionJobStatus::summarizing: return QStringLiteral("summarizing");
    case TranscriptionJobStatus::summarized: return QStringLiteral("summarized");
    case TranscriptionJobStatus::tagging: return QStringLiteral("tagging");
    case TranscriptionJobStatus::assigning: return QStringLiteral("assigning");
    case TranscriptionJobStatus::completed: return QStringLiteral("completed");
    case TranscriptionJobStatus::failed: return QStringLiteral("failed");
    case TranscriptionJobStatus::cancelled: return QStringLiteral("cancelled");
    }
    // Reached only by a value outside the enum, such as a bad cast, which then reads as queued.
    return QStringLiteral("queued");
}

QString TranscriptionStatus::toString() const {
    return QStringLiteral("TranscriptionStatus(%1: TranscriptionJobStatus.%2)").arg(noteId, transcriptionJobStatusName(status));
}

}  // namespace quillora
