#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

namespace quillora {

// The stages of a queued job. Only queued, processing, completed and failed are stored;
// the others are announced on the status stream only. cancelled is never produced here,
// but listeners treat it as an end state.
enum class TranscriptionJobStatus { queued, processing, transcribed, summarizing, summarized, tagging, assigning, completed, failed, cancelled };

QString transcriptionJobStatusName(TranscriptionJobStatus status);

// One change of a job as the queue announces it.
struct TranscriptionStatus {
    QString noteId;
    TranscriptionJobStatus status = TranscriptionJobStatus::queued;
    std::optional<QString> error;     // failed events only: the job's error payload
    std::optional<QString> provider;  // transcribed events only: the engine's name or "none"

    // "TranscriptionStatus(<noteId>: TranscriptionJobStatus.<name>)"
    QString toString() const;
    bool operator==(const TranscriptionStatus&) const = default;
};

}  // namespace quillora

Q_DECLARE_METATYPE(quillora::TranscriptionStatus)
