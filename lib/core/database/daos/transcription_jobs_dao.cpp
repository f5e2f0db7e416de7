/*
 * Keeps the transcription queue in the transcription_jobs table. A job is inserted, its status
 * changes are written as partial updates, and the unfinished ones are read back oldest first.
 * Lookups by note share one SQL tail, so the full row and the bare status come from the same
 * newest job. Two maintenance statements delete old finished jobs and put interrupted ones back in
 * the queue.
 */
#include "core/database/daos/transcription_jobs_dao.h"

#include "core/database/database_schema.h"

namespace quillora {

void TranscriptionJobsDao::createTranscriptionJob(const SqlConnection& db, const TranscriptionJobsCompanion& job) {
    db.insert(DatabaseSchema::transcriptionJobs(), job);
}

void TranscriptionJobsDao::updateTranscriptionJobStatus(const SqlConnection& db, const QString& id,
                                                        const QString& status,
                                                        const std::optional<QString>& errorMessage,
                                                        const QDateTime& now) {
    TranscriptionJobsCompanion update;
    update.status = status;
    // Without a new text the column stays untouched, so a job that failed and is processed again
    // still carries its earlier message.
    if (errorMessage) update.errorMessage = *errorMessage;
    if (status == QLatin1String("processing")) update.startedAt = now;
    if (status == QLatin1String("completed") || status == QLatin1String("failed")) update.completedAt = now;
    db.update(DatabaseSchema::transcriptionJobs(), update, QStringLiteral("id = ?"), {id});
}

namespace {
// rowid breaks ties of jobs queued within the same second: the later insert is newer.
const QString kNewestOfNote =
    QStringLiteral(" FROM transcription_jobs WHERE note_id = ? ORDER BY created_at DESC, rowid DESC LIMIT 1");
}  // namespace

std::optional<TranscriptionJob> TranscriptionJobsDao::getTranscriptionJobByNoteId(const SqlConnection& db,
                                                                                  const QString& noteId) {
    return db.selectOne(DatabaseSchema::transcriptionJobs(), QStringLiteral("SELECT *") + kNewestOfNote, {noteId});
}

std::optional<QString> TranscriptionJobsDao::getNewestJobStatus(const SqlConnection& db, const QString& noteId) {
    static const QString sql = QStringLiteral("SELECT status") + kNewestOfNote;
    const std::optional<SqlValue> status = db.scalarReused(sql, {noteId});
    if (!status) return std::nullopt;
    return fromSql<QString>(*status);
}

QList<TranscriptionJob> TranscriptionJobsDao::getPendingTranscriptionJobs(const SqlConnection& db) {
    return db.select(DatabaseSchema::transcriptionJobs(),
                     QStringLiteral("SELECT * FROM transcription_jobs WHERE status IN ('queued', 'processing') "
                                    "ORDER BY created_at ASC, rowid ASC"));
}

int TranscriptionJobsDao::cleanupOldTranscriptionJobs(const SqlConnection& db, const QDateTime& now) {
    // Age counts from created_at, not from completion. With now at 1000000 the cutoff is 913600: a
    // finished job created at 913599 goes, one created at exactly 913600 stays.
    const qint64 cutoff = now.toSecsSinceEpoch() - finishedJobMaxAgeSeconds;
    return db.execute(QStringLiteral("DELETE FROM transcription_jobs WHERE status IN ('completed', 'failed', "
                                     "'cancelled') AND created_at < ?"),
                      {cutoff});
}

int TranscriptionJobsDao::resetStuckTranscriptionJobs(const SqlConnection& db) {
    // Matches each row in "processing", including one being worked on at this moment, so it
    // belongs before any job is started.
    return db.execute(QStringLiteral("UPDATE transcription_jobs SET status = 'queued' WHERE status = 'processing'"));
}

}  // namespace quillora
