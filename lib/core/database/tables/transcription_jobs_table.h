/*
 * Declares transcription_jobs, a table that keeps the state of each job beside its input: a note
 * id, an audio path, option flags, a status, a retry count and an error text. The list yields the
 * full row TranscriptionJob and the partial row TranscriptionJobsCompanion, used through
 * TranscriptionJobsTable.
 */
#pragma once

#include "core/database/table.h"
#include "core/database/table_macros.h"

namespace quillora {

// The defaults describe a job that has not run: status 'queued', retry count 0, the three flags 0,
// and start and completion times that may be null. The status is plain text, so a misspelt value
// is not caught by the column type.
#define QUILLORA_TRANSCRIPTION_JOBS_COLUMNS(X)                          \
    X(id, "id", Text, NotNull, "")                                      \
    X(noteId, "note_id", Text, NotNull, "")                             \
    X(audioPath, "audio_path", Text, NotNull, "")                       \
    X(language, "language", Text, NotNull, "'sk'")                      \
    X(status, "status", Text, NotNull, "'queued'")                      \
    X(skipAiProcessing, "skip_ai_processing", Boolean, NotNull, "0")    \
    X(forceCopyToClipboard, "force_copy_to_clipboard", Boolean, NotNull, "0") \
    X(forceDiarize, "force_diarize", Boolean, NotNull, "0")             \
    X(errorMessage, "error_message", Text, Nullable, "")                \
    X(retryCount, "retry_count", Integer, NotNull, "0")                 \
    X(createdAt, "created_at", DateTime, NotNull, QUILLORA_SQL_NOW)     \
    X(startedAt, "started_at", DateTime, Nullable, "")                  \
    X(completedAt, "completed_at", DateTime, Nullable, "")

// Asks for the job, its note and its audio file. Options such as forceDiarize are set on the
// returned companion when they should differ from 0.
#define QUILLORA_TRANSCRIPTION_JOBS_INSERT                                                \
    static TranscriptionJobsCompanion insert(QString id, QString noteId, QString audioPath) { \
        TranscriptionJobsCompanion c;                                                     \
        c.id = std::move(id);                                                             \
        c.noteId = std::move(noteId);                                                     \
        c.audioPath = std::move(audioPath);                                               \
        return c;                                                                         \
    }

QUILLORA_DECLARE_ROW(TranscriptionJob, TranscriptionJobsCompanion, "transcription_jobs",
                     QUILLORA_TRANSCRIPTION_JOBS_COLUMNS, QUILLORA_TRANSCRIPTION_JOBS_INSERT, QStringLiteral("id"))

using TranscriptionJobsTable = Table<TranscriptionJob, TranscriptionJobsCompanion>;

}  // namespace quillora
