#pragma once

#include "core/services/transcription/transcription_status.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

namespace quillora {

// The steps that finish a note after its transcript is written (title, summary, tags,
// project, task). They catch their own failures; a failure that escapes fails the job.
class TranscriptionPostProcessor {
public:
    struct Job {
        QString id;
        QString noteId;
        QString audioPath;
    };
    // Announces a stage of the job on the queue's status stream.
    using Announce = std::function<void(TranscriptionJobStatus)>;

    virtual ~TranscriptionPostProcessor() = default;
    virtual QCoro::Task<void> process(Job job, QString transcript, QString language, Announce announce) = 0;
};

}  // namespace quillora
