#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/database/sql_connection.h"
#include "core/database/tables/transcription_jobs_table.h"

namespace quillora {

// The persistent queue of transcriptions. Only "queued", "processing", "completed" and
// "failed" are written; the clean-up also counts "cancelled" as finished.
class TranscriptionJobsDao {
public:
    static constexpr qint64 finishedJobMaxAgeSeconds = 86400;

    static void createTranscriptionJob(const SqlConnection& db, const TranscriptionJobsCompanion& job);
    // Sets the status; "processing" stamps started_at, "completed" and "failed" stamp
    // completed_at; the error text is written only when given.
    static void updateTranscriptionJobStatus(const SqlConnection& db, const QString& id, const QString& status,
                                             const std::optional<QString>& errorMessage, const QDateTime& now);
    static std::optional<TranscriptionJob> getTranscriptionJobByNoteId(const SqlConnection& db, const QString& noteId);
    // The status alone of the same row, by a statement kept prepared on the connection:
    // every enqueue asks it.
    static std::optional<QString> getNewestJobStatus(const SqlConnection& db, const QString& noteId);
    static QList<TranscriptionJob> getPendingTranscriptionJobs(const SqlConnection& db);
    static int cleanupOldTranscriptionJobs(const SqlConnection& db, const QDateTime& now);
    static int resetStuckTranscriptionJobs(const SqlConnection& db);
};

}  // namespace quillora
