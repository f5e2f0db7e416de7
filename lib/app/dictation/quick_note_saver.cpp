/*
 * Stores a finished quick recording as a note and, unless the settings speak against it, as a
 * transcription job with it. `save` decides first, then writes the note alone or the note with its
 * job, and removes the recording's journal entry only after that. `recoverInterrupted` starts from
 * a journal entry: it takes the way of `save` when no note has the recording, and otherwise adds
 * just the missing job. Both ask `reasonNotToQueue`, so the same settings rule a recording saved
 * late and one saved on time.
 */
#include "app/dictation/quick_note_saver.h"

#include <QFileInfo>
#include <QUuid>
#include <algorithm>

#include "app/dictation/dictation_journal.h"
#include "core/database/system_project_ids.h"
#include "core/services/settings/settings_service.h"
#include "core/services/transcription/transcription_queue.h"
#include "core/utils/logger.h"
#include "core/notes/models/voice_note.h"
#include "core/services/notes/notes_repository.h"
#include "core/services/audio/recording_file.h"
#include "core/utils/trace_marks.h"

namespace quillora {

namespace {

void announceSaved(const QString& noteId) {
    TraceMarks::mark("stop: note saved");
    Logger::print(QStringLiteral("[DESKTOP] Note saved: ") + noteId);
}

// Shared by the normal save and the recovery, so a job made late behaves like one made at the
// stop; only the language varies.
TranscriptionQueue::EnqueueOptions quickNoteOptions(const QString& language) {
    TranscriptionQueue::EnqueueOptions options;
    options.language = language;
    options.skipAiProcessing = true;
    options.copyToClipboard = true;
    options.useRealtimeResult = true;
    return options;
}
}  // namespace

QuickNoteSaver::QuickNoteSaver(NotesRepository& notes, TranscriptionQueue& queue, SettingsService& settings, Clock clock)
    : notes_(notes), queue_(queue), settings_(settings), clock_(std::move(clock)) {}

// The first check that fails names the outcome, so the order matters: with automatic transcription
// off, a missing engine or key is not reported.
QCoro::Task<std::optional<AutoTranscribeResult>> QuickNoteSaver::reasonNotToQueue() {
    // Rows the settings keep in memory after their first read: no wait on the way to the upload.
    const bool autoTranscribe = co_await settings_.getAutoTranscribe();
    if (!autoTranscribe) co_return AutoTranscribeResult::disabled;
    const TranscriptionProvider provider = co_await settings_.getTranscriptionProvider();
    if (provider == TranscriptionProvider::none) co_return AutoTranscribeResult::noEngine;
    const bool keyed = co_await settings_.hasRequiredApiKeys();
    if (!keyed) co_return AutoTranscribeResult::noApiKey;
    co_return std::nullopt;
}

// The path is taken by value: the coroutine still needs it after its waits, when a caller's string
// may be gone.
QCoro::Task<QuickNoteSaver::Saved> QuickNoteSaver::save(QString audioPath, qint64 durationMs) {
    VoiceNote note;
    note.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    note.audioPath = audioPath;
    note.duration = std::chrono::milliseconds(durationMs);
    // The time of saving, not the start of the recording.
    note.createdAt = now();
    note.syncStatus = QStringLiteral("local_only");
    note.projectId = SystemProjectIds::scratchpad;

    auto deciding = reasonNotToQueue();
    const std::optional<AutoTranscribeResult> notQueued = co_await deciding;
    // The note goes in alone. The journal entry is removed only once the store has answered: if
    // `saveNote` throws, the entry stays and the next start tries again.
    if (notQueued) {
        co_await notes_.saveNote(note);
        announceSaved(note.id);
        DictationJournal::end(audioPath);
        // Turned off is the user's own setting and needs no line in the log; a missing engine or
        // key does.
        if (*notQueued != AutoTranscribeResult::disabled)
            Logger::print(QStringLiteral("[DESKTOP] Saved without transcription: ") + autoTranscribeResultText(*notQueued));
        Saved kept;
        kept.outcome = *notQueued;
        co_return kept;
    }
    const QString language = co_await settings_.getDefaultLanguage();
    TraceMarks::mark("stop: settings read");
    // The note and its job in one transaction, one round trip ahead of the upload.
    const NotesCompanion row = co_await notes_.rowToSave(note);
    const QString noteId = note.id;
    // The job counts in microseconds: 2500 ms become 2500000. The callback holds its own copy of
    // the id and so needs nothing of this frame.
    auto enqueueing = queue_.enqueueNewNote(row, {note.id, note.audioPath, durationMs * 1000}, quickNoteOptions(language),
                                            [noteId] { announceSaved(noteId); });
    co_await enqueueing;
    // Stored (or the job refused): the recording needs no finishing at the next start.
    DictationJournal::end(audioPath);
    Logger::print(QStringLiteral("[DESKTOP] Enqueued for transcription"));
    // `outcome` keeps its default, `enqueued`.
    Saved queued;
    queued.queuedId = note.id;
    co_return queued;
}

// An empty answer means that the note was saved without a job; the reason is only in the `outcome`
// of `save`.
QCoro::Task<std::optional<QString>> QuickNoteSaver::saveAndEnqueue(QString audioPath, qint64 durationMs) {
    auto saving = save(std::move(audioPath), durationMs);
    const Saved saved = co_await saving;
    co_return saved.queuedId;
}

QCoro::Task<void> QuickNoteSaver::recoverInterrupted(QString directory) {
    const std::optional<DictationJournal::Entry> entry = DictationJournal::read(directory);
    if (!entry) co_return;
    const QFileInfo file(entry->audioPath);
    // Nothing to make a note of: the file and its entry both go, or every later start would come
    // back to them.
    if (!RecordingFile::holdsAudio(entry->audioPath)) {
        Logger::print(QStringLiteral("[DESKTOP] Interrupted recording left no audio: ") + entry->audioPath);
        RecordingFile::discard(entry->audioPath);
        DictationJournal::end(entry->audioPath);
        co_return;
    }
    Logger::print(QStringLiteral("[DESKTOP] Finishing an interrupted recording: ") + entry->audioPath);
    std::optional<VoiceNote> saved;
    // A note of a locked project counts too: the recording must not be saved twice.
    const QList<VoiceNote> notes = co_await notes_.getEveryNote();
    // Compared as files, not as strings, so that two spellings of one path still match.
    for (const VoiceNote& note : notes)
        if (note.audioPath && QFileInfo(*note.audioPath) == file) saved = note;
    if (!saved) {
        // The encoder writes until the recording stops, so the file's last change is its end.
        const qint64 durationMs = std::max<qint64>(0, entry->startedAt.msecsTo(file.lastModified()));
        // Started at 10:00:00 and last changed at 10:00:07, the file is saved with 7000 ms; a
        // clock set back in between gives 0, not a negative length. `save` removes the journal
        // entry on this path.
        co_await saveAndEnqueue(entry->audioPath, durationMs);
        co_return;
    }
    auto deciding = reasonNotToQueue();
    // The note exists, so only its job can be missing. One that is transcribed or still in the
    // queue gets no second job.
    bool queueIt = !saved->isTranscribed && !queue_.isNoteInQueue(saved->id);
    if (queueIt) {
        const std::optional<AutoTranscribeResult> reason = co_await deciding;
        queueIt = !reason;
    }
    if (queueIt) {
        const QString language = co_await settings_.getDefaultLanguage();
        const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(saved->duration).count();
        // Named, not a braced temporary of the co_await expression: g++ 12 destroys those twice.
        const TranscriptionQueue::NoteToTranscribe job{saved->id, saved->audioPath, micros};
        const TranscriptionQueue::EnqueueOptions options = quickNoteOptions(language);
        co_await queue_.enqueue(job, options);
        Logger::print(QStringLiteral("[DESKTOP] Enqueued for transcription"));
    }
    // Reached whether a job was made or not. An exception above skips it, and the next start then
    // finds the note and goes on from there.
    DictationJournal::end(entry->audioPath);
}

}  // namespace quillora
