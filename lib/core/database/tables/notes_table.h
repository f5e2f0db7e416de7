/*
 * Declares the notes table, the widest of the column lists here, and the structs that carry its
 * rows. Apart from the id, a column is either nullable or has an SQL default, so a note can be
 * created first and filled in by later updates. Defaults are SQL text: "0" makes the flags false
 * and the duration zero, and the status carries its own single quotes because it is a string.
 */
#pragma once

#include "core/database/table.h"
#include "core/database/table_macros.h"

namespace quillora {

// Notes: the user's recordings and texts. Encrypted fields carry the "QU_ENC:" marker.
#define QUILLORA_NOTES_COLUMNS(X)                                       \
    X(id, "id", Text, NotNull, "")                                      \
    X(userId, "user_id", Text, Nullable, "")                            \
    X(status, "status", Text, NotNull, "'local_only'")                  \
    X(title, "title", Text, Nullable, "")                               \
    X(transcriptRaw, "transcript_raw", Text, Nullable, "")              \
    X(transcriptClean, "transcript_clean", Text, Nullable, "")          \
    X(summaryShort, "summary_short", Text, Nullable, "")                \
    X(transcriptionProvider, "transcription_provider", Text, Nullable, "") \
    X(transcriptionLanguage, "transcription_language", Text, Nullable, "") \
    X(audioPath, "audio_path", Text, Nullable, "")                      \
    X(durationMs, "duration_ms", Integer, NotNull, "0")                 \
    X(isTranscribed, "is_transcribed", Boolean, NotNull, "0")           \
    X(isPinned, "is_pinned", Boolean, NotNull, "0")                     \
    X(isArchived, "is_archived", Boolean, NotNull, "0")                 \
    X(keepAudioForever, "keep_audio_forever", Boolean, NotNull, "0")    \
    X(projectId, "project_id", Text, Nullable, "")                      \
    X(trashedAt, "trashed_at", DateTime, Nullable, "")                  \
    X(previousProjectId, "previous_project_id", Text, Nullable, "")     \
    X(summaryStatus, "summary_status", Text, Nullable, "")              \
    X(lastSummaryAttemptAt, "last_summary_attempt_at", DateTime, Nullable, "") \
    X(transcriptHash, "transcript_hash", Text, Nullable, "")            \
    X(recordedAt, "recorded_at", DateTime, NotNull, QUILLORA_SQL_NOW)   \
    X(createdAt, "created_at", DateTime, NotNull, QUILLORA_SQL_NOW)     \
    X(updatedAt, "updated_at", DateTime, NotNull, QUILLORA_SQL_NOW)     \
    X(syncedAt, "synced_at", DateTime, Nullable, "")

// The id is the only column without a fallback. For insert("n1"), toColumns gives the single pair
// "id" and "n1", and nothing for status or the times. A new NOT NULL column without a default
// would have to become a parameter here.
#define QUILLORA_NOTES_INSERT \
    static NotesCompanion insert(QString id) { NotesCompanion c; c.id = std::move(id); return c; }

// The key is passed as the SQL column name, which for id happens to equal the field name.
QUILLORA_DECLARE_ROW(Note, NotesCompanion, "notes", QUILLORA_NOTES_COLUMNS, QUILLORA_NOTES_INSERT, QStringLiteral("id"))

using NotesTable = Table<Note, NotesCompanion>;

}  // namespace quillora
