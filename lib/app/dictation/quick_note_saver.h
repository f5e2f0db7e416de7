#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/notes/models/auto_transcribe_result.h"

namespace quillora {

class NotesRepository;
class SettingsService;
class TranscriptionQueue;

// Turns a finished quick recording (hotkey dictation or bubble) into a new note of the
// Scratchpad project and, when automatic transcription is on, a transcription job that
// skips the AI steps, copies the transcript and uses the realtime result.
class QuickNoteSaver {
public:
    using Clock = std::function<QDateTime()>;

    QuickNoteSaver(NotesRepository& notes, TranscriptionQueue& queue, SettingsService& settings, Clock clock = {});

    struct Saved {
        // The note's id when a job was stored with it.
        std::optional<QString> queuedId;
        // `enqueued`, or why the note stays a recording: `disabled`, `noEngine` (no engine
        // chosen) or `noApiKey` (a cloud engine without its key).
        AutoTranscribeResult outcome = AutoTranscribeResult::enqueued;
    };

    // Saves the note with its job (a failure of the store reaches the caller, and then
    // neither is stored). With no engine that can be asked, the note is saved alone: a job
    // would only come back without a transcript.
    QCoro::Task<Saved> save(QString audioPath, qint64 durationMs);
    // `save`'s queued id alone.
    QCoro::Task<std::optional<QString>> saveAndEnqueue(QString audioPath, qint64 durationMs);
    // Finishes a hotkey recording that the process did not live to save: the note and its
    // job as the stop would have made them, whatever of them is still missing. Nothing
    // when `directory` holds no journal of a recording under way.
    QCoro::Task<void> recoverInterrupted(QString directory);

private:
    // Why a new recording is not to be queued; none when it is.
    QCoro::Task<std::optional<AutoTranscribeResult>> reasonNotToQueue();
    QDateTime now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }

    NotesRepository& notes_;
    TranscriptionQueue& queue_;
    SettingsService& settings_;
    Clock clock_;
};

}  // namespace quillora
