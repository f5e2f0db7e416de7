#pragma once

#include "core/utils/life_guard.h"
#include "core/database/tables/notes_table.h"
#include "core/services/transcription/transcription_result.h"
#include "core/services/transcription/transcription_status.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace quillora {

class AppDatabase;
class AudioTranscriber;
class TranscriptionNoteStore;
class TranscriptionPostProcessor;
class TranscriptionSettings;

// Turns saved notes with audio into transcribed notes, one at a time, in the order they
// were queued. Every job is kept in the jobs table from the moment it is queued, so jobs
// left over when the process ends run again at the next start. One instance per process.
class TranscriptionQueue : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        AppDatabase* database = nullptr;
        TranscriptionSettings* settings = nullptr;
        // Asked for the transcription service anew for every job.
        std::function<AudioTranscriber*()> transcriber;
        // Puts plain text on the system clipboard; may throw.
        std::function<void(const QString&)> copyToClipboard;
    };

    // The note to transcribe, as the caller holds it at the time of queuing.
    struct NoteToTranscribe {
        QString id;
        std::optional<QString> audioPath;
        qint64 durationMicros = 0;
    };

    struct EnqueueOptions {
        std::optional<QString> language;  // none: the settings' language when the job starts
        bool skipAiProcessing = false;
        bool copyToClipboard = false;
        bool forceDiarize = false;
        bool isAutoTranscribe = false;
        bool useRealtimeResult = false;
    };

    explicit TranscriptionQueue(Dependencies dependencies, QObject* parent = nullptr);
    ~TranscriptionQueue() override;

    // Stores the notes source on every call; the first call also resets jobs left in work,
    // purges old finished ones and resumes the pending ones.
    QCoro::Task<void> init(TranscriptionNoteStore* notes);

    // True when a job was created; false when the note has no audio, is already queued, is
    // too long for automatic transcription, or the queue is stopped. A failing insert throws
    // and queues nothing.
    QCoro::Task<bool> enqueue(NoteToTranscribe note, EnqueueOptions options);
    QCoro::Task<bool> enqueue(NoteToTranscribe note);
    // For a note not stored yet: its row and its job go to the store in one transaction, so
    // the note never stands there without the job it was made for. `stored` runs once the
    // note is in, before the job's engine starts. A job refused as above still stores the
    // note; a failing store stores neither and throws.
    QCoro::Task<bool> enqueueNewNote(NotesCompanion noteRow, NoteToTranscribe note, EnqueueOptions options,
                                     std::function<void()> stored = {});

    // The steps run after each transcript unless the job skips them; none by default.
    void setPostProcessor(TranscriptionPostProcessor* postProcessor) { _postProcessor = postProcessor; }

    // Starts no further job, refuses new ones, and returns once the running job and every
    // enqueue still storing its job have ended, so the database and the transcriber may go
    // after it. Jobs still waiting stay stored and run at the next start.
    QCoro::Task<void> stop();

    QSet<QString> getQueuedNoteIds() const;
    bool isNoteInQueue(const QString& noteId) const;
    bool isNoteProcessing(const QString& noteId) const;
    bool isBusy() const { return _busy; }
    // Nothing in flight: no job running, no start-up reading the stored jobs, and no
    // enqueue between its first check and its job entering the list.
    bool isIdle() const { return !_busy && !_initialising && _reservedNoteIds->isEmpty(); }

signals:
    // Every change of every job, in order. Late listeners miss earlier events.
    void statusStream(const quillora::TranscriptionStatus& status);
    // The worker has finished the last job in the list.
    void drained();
    // The queue has become idle (see isIdle).
    void idle();

private:
    struct Job {
        QString id;
        QString noteId;
        QString audioPath;
        QString language;  // empty: the settings' language
        bool skipAiProcessing = false;
        bool copyToClipboard = false;
        bool forceDiarize = false;
        bool useRealtimeResult = false;  // memory only: a reloaded job never has it
        // Memory only: the row went in already marked processing, as the job was next.
        bool storedAsProcessing = false;
    };

    QCoro::Task<bool> _enqueue(NoteToTranscribe note, EnqueueOptions options, std::optional<NotesCompanion> newNote,
                               std::function<void()> stored);
    // Runs detached.
    QCoro::Task<void> _markQueued(QString jobId);
    // Logs why a job is refused and answers false; a refused job's new note still goes to
    // the store, alone.
    QCoro::Task<bool> _refuse(QString why, std::optional<NotesCompanion> newNote, std::function<void()> stored);

    void _publish(const QString& noteId, TranscriptionJobStatus status, std::optional<QString> error = std::nullopt,
                  std::optional<QString> provider = std::nullopt);
    void _startWorker();
    void _announceIfIdle();
    QCoro::Task<void> _processNext();
    QCoro::Task<void> _runJob(Job job);
    // Lets the early engine run of `jobId`, if there is one, end unused.
    void _dropEarlyEngine(const QString& jobId);
    QCoro::Task<void> _endEarlyEngine(QString jobId);
    // The engine's run for the job, started at once.
    QCoro::Task<std::optional<TranscriptionResult>> _startEngine(Job job, QString language);
    // The text stored (empty when none was), and the provider to announce it with, none
    // when nothing is to be announced.
    struct Transcribed {
        QString text;
        std::optional<QString> provider;
    };
    QCoro::Task<Transcribed> _performTranscription(Job job, QString language,
                                                   QCoro::Task<std::optional<TranscriptionResult>> engine);
    QCoro::Task<void> _copyToClipboardIfEnabled(Job job, QString text);
    QCoro::Task<void> _markFailed(Job job, QString payload);

    // The engine's run of the job that an idle queue took next, started as it was queued.
    struct EarlyEngine {
        QString jobId;
        QCoro::Task<std::optional<TranscriptionResult>> run;
    };

    Dependencies _deps;
    std::optional<EarlyEngine> _earlyEngine;
    TranscriptionNoteStore* _notes = nullptr;
    TranscriptionPostProcessor* _postProcessor = nullptr;
    QList<Job> _jobs;
    // Notes between the first check of an enqueue and its job entering the list, so two
    // overlapping enqueues of one note make one job.
    std::shared_ptr<QSet<QString>> _reservedNoteIds = std::make_shared<QSet<QString>>();
    bool _busy = false;
    bool _initialised = false;
    bool _initialising = false;
    bool _stopped = false;
    LifeGuard guard_;
};

}  // namespace quillora
