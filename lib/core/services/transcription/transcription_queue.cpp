#include "core/services/transcription/transcription_queue.h"

#include "core/database/system_project_ids.h"
#include "core/database/app_database.h"
#include "core/database/daos/notes_dao.h"
#include "core/database/daos/transcription_jobs_dao.h"
#include "core/services/settings/settings_service.h"
#include "core/services/transcription/audio_transcriber.h"
#include "core/services/transcription/call_recording_service.h"
#include "core/services/transcription/clipboard_copy_rule.h"
#include "core/services/transcription/transcription_exception.h"
#include "core/services/transcription/transcription_note_store.h"
#include "core/services/transcription/transcription_post_processor.h"
#include "core/services/transcription/transcription_settings.h"
#include "core/utils/logger.h"

#include <QCoro/QCoroSignal>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <QUuid>
#include <exception>
#include "core/utils/trace_marks.h"
#include "core/utils/signal_wait.h"

namespace quillora {

namespace {

const Logger kLog(QStringLiteral("QUEUE"));
constexpr qint64 kMicrosPerMinute = 60'000'000;

QString statusText(TranscriptionJobStatus status) { return transcriptionJobStatusName(status); }

// What a failed job stores and announces: the coded payload of a transcription error,
// else the failure's own description, cleared of anything that looks like a key.
QString failurePayload(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const TranscriptionException& e) {
        return e.errorPayload();
    } catch (const std::exception& e) {
        return Logger::sanitize(QString::fromUtf8(e.what()));
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// The debug log's line for a failed job, with a short explanation of the failure.
void logFailure(const QString& noteId, const std::exception_ptr& failure) {
    const QString failed = QStringLiteral("Failed %1: ").arg(noteId);
    try {
        std::rethrow_exception(failure);
    } catch (const TranscriptionException& e) {
        if (e.statusCode() == 401) return kLog.debug(failed + QStringLiteral("Neplatný API kľúč. Skontroluj nastavenia."));
        if (e.statusCode() == 429) return kLog.debug(failed + QStringLiteral("Príliš veľa požiadaviek. Skús neskôr."));
        if (e.code() == TranscriptionErrorCode::unsupportedFormat)
            return kLog.debug(failed + QStringLiteral("Nepodporovaný formát audia."));
        if (e.statusCode() && *e.statusCode() >= 500) return kLog.debug(failed + QStringLiteral("Chyba servera. Skús neskôr."));
        if (e.needsModelDownload()) return kLog.debug(failed + QStringLiteral("Najprv stiahnite jazykový model v nastaveniach."));
        kLog.debug(failed + e.message());
    } catch (...) {
        kLog.debug(failed + failurePayload(failure));
    }
}

bool hasSpeakerLabels(const QString& text) {
    static const QRegularExpression label(QStringLiteral("\\[.+ \\d+\\]"));
    return label.match(text).hasMatch();
}

TranscriptionJobsCompanion jobRow(const QString& id, const QString& noteId, const QString& audioPath, const QString& language,
                                  bool skipAi, bool copy, bool diarize) {
    TranscriptionJobsCompanion row = TranscriptionJobsCompanion::insert(id, noteId, audioPath);
    row.language = language;
    row.status = QStringLiteral("queued");
    row.skipAiProcessing = skipAi;
    row.forceCopyToClipboard = copy;
    row.forceDiarize = diarize;
    return row;
}

// Inserts the job unless the note's newest stored job is still unfinished (left by an
// earlier run that has not resumed yet).
bool insertJobUnlessPending(const SqlConnection& db, const TranscriptionJobsCompanion& row) {
    const std::optional<QString> newest = TranscriptionJobsDao::getNewestJobStatus(db, row.noteId.value());
    if (newest == QLatin1String("queued") || newest == QLatin1String("processing")) return false;
    TranscriptionJobsDao::createTranscriptionJob(db, row);
    return true;
}

// One round trip to the database worker, so the check and the insert cannot be split by
// another writer of this process; with a new note's row, in one transaction with it.
QCoro::Task<bool> insertUnlessPending(AppDatabase& database, TranscriptionJobsCompanion row,
                                      std::optional<NotesCompanion> newNote) {
    return database.run([row, newNote](const SqlConnection& db) {
        if (!newNote) return insertJobUnlessPending(db, row);
        bool created = false;
        db.transaction([&] {
            NotesDao::insertNote(db, *newNote);
            created = insertJobUnlessPending(db, row);
        });
        return created;
    });
}

QCoro::Task<void> alreadyStored() { co_return; }

// Lets an engine run that was started for a job whose bookkeeping then failed finish on its
// own; its answer is of no use any more.
QCoro::Task<void> discardEngineRun(QCoro::Task<std::optional<TranscriptionResult>> engine) {
    try {
        co_await engine;
    } catch (...) {
    }
}

// Releases a reserved note id however the enqueue ends, even after the queue is gone, and
// then tells the queue (which checks it is still alive) that one enqueue has ended.
class Reservation {
public:
    Reservation(std::shared_ptr<QSet<QString>> set, QString id, std::function<void()> released)
        : _set(std::move(set)), _id(std::move(id)), _released(std::move(released)) {
        _set->insert(_id);
    }
    ~Reservation() {
        _set->remove(_id);
        _released();
    }
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;

private:
    std::shared_ptr<QSet<QString>> _set;
    QString _id;
    std::function<void()> _released;
};

}  // namespace

TranscriptionQueue::TranscriptionQueue(Dependencies dependencies, QObject* parent)
    : QObject(parent), _deps(std::move(dependencies)) {
    qRegisterMetaType<TranscriptionStatus>();
}

TranscriptionQueue::~TranscriptionQueue() { guard_.end(); }

void TranscriptionQueue::_publish(const QString& noteId, TranscriptionJobStatus status, std::optional<QString> error,
                                  std::optional<QString> provider) {
    emit statusStream(TranscriptionStatus{noteId, status, std::move(error), std::move(provider)});
}

void TranscriptionQueue::_announceIfIdle() {
    if (isIdle()) emit idle();
}

QCoro::Task<void> TranscriptionQueue::stop() {
    _stopped = true;
    const LifeToken alive = guard_.token();
    while (alive && !isIdle()) co_await SignalWait(this, &TranscriptionQueue::idle);
}

QSet<QString> TranscriptionQueue::getQueuedNoteIds() const {
    QSet<QString> ids;
    for (const Job& job : _jobs) ids.insert(job.noteId);
    return ids;
}

bool TranscriptionQueue::isNoteInQueue(const QString& noteId) const {
    for (const Job& job : _jobs)
        if (job.noteId == noteId) return true;
    return false;
}

bool TranscriptionQueue::isNoteProcessing(const QString& noteId) const {
    return _busy && !_jobs.isEmpty() && _jobs.first().noteId == noteId;
}

QCoro::Task<void> TranscriptionQueue::init(TranscriptionNoteStore* notes) {
    _notes = notes;
    if (_initialised) co_return;
    _initialised = true;
    _initialising = true;
    const LifeToken alive = guard_.token();
    const auto settled = qScopeGuard([this, alive] {
        if (!alive) return;
        _initialising = false;
        _announceIfIdle();
    });

    const int reset = co_await _deps.database->resetStuckTranscriptionJobs();
    if (!alive) co_return;
    if (reset > 0) kLog.debug(QStringLiteral("Reset %1 stuck job(s) to queued").arg(reset));
    co_await _deps.database->cleanupOldTranscriptionJobs();
    if (!alive) co_return;
    const QList<TranscriptionJob> pending = co_await _deps.database->getPendingTranscriptionJobs();
    if (!alive) co_return;

    _jobs.clear();
    for (const TranscriptionJob& row : pending) {
        _jobs.append(Job{row.id, row.noteId, row.audioPath, row.language, row.skipAiProcessing, row.forceCopyToClipboard,
                         row.forceDiarize, false});
        _publish(row.noteId, TranscriptionJobStatus::queued);
    }
    if (!_jobs.isEmpty()) {
        kLog.debug(QStringLiteral("Resuming %1 pending job(s)").arg(_jobs.size()));
        _startWorker();
    }
}

QCoro::Task<bool> TranscriptionQueue::enqueue(NoteToTranscribe note, EnqueueOptions options) {
    co_return co_await _enqueue(std::move(note), std::move(options), std::nullopt, {});
}

QCoro::Task<bool> TranscriptionQueue::enqueueNewNote(NotesCompanion noteRow, NoteToTranscribe note, EnqueueOptions options,
                                                     std::function<void()> stored) {
    co_return co_await _enqueue(std::move(note), std::move(options), std::move(noteRow), std::move(stored));
}

QCoro::Task<bool> TranscriptionQueue::_refuse(QString why, std::optional<NotesCompanion> newNote,
                                              std::function<void()> stored) {
    kLog.debug(why);
    if (newNote) {
        co_await _deps.database->insertNote(*newNote);
        if (stored) stored();
    }
    co_return false;
}

QCoro::Task<bool> TranscriptionQueue::_enqueue(NoteToTranscribe note, EnqueueOptions options,
                                               std::optional<NotesCompanion> newNote, std::function<void()> stored) {
    if (_stopped) {
        auto refusing = _refuse(QStringLiteral("Refused %1: the queue is stopped").arg(note.id), newNote, stored);
        co_return co_await refusing;
    }
    if (!note.audioPath || note.audioPath->isEmpty()) {
        auto refusing = _refuse(QStringLiteral("Refused %1: the note has no audio").arg(note.id), newNote, stored);
        co_return co_await refusing;
    }
    if (isNoteInQueue(note.id) || _reservedNoteIds->contains(note.id)) {
        auto refusing = _refuse(QStringLiteral("Refused %1: already in the queue").arg(note.id), newNote, stored);
        co_return co_await refusing;
    }
    const LifeToken alive = guard_.token();
    const Reservation reservation(_reservedNoteIds, note.id, [this, alive] {
        if (alive) _announceIfIdle();
    });

    if (options.isAutoTranscribe) {
        const int limit = co_await _deps.settings->getAutoTranscribeMaxMinutes();
        if (!alive) co_return false;
        const qint64 minutes = note.durationMicros / kMicrosPerMinute;
        if (limit >= 1 && minutes >= limit) {
            const QString why = QStringLiteral("Refused %1: %2 min is over the automatic limit of %3 min")
                                    .arg(note.id)
                                    .arg(minutes)
                                    .arg(limit);
            auto refusing = _refuse(why, newNote, stored);
            co_return co_await refusing;
        }
    }

    Job job{QUuid::createUuid().toString(QUuid::WithoutBraces),
            note.id,
            *note.audioPath,
            options.language.value_or(QString()),
            options.skipAiProcessing,
            options.copyToClipboard,
            options.forceDiarize,
            options.useRealtimeResult};
    TranscriptionJobsCompanion row = jobRow(job.id, job.noteId, job.audioPath, job.language, job.skipAiProcessing,
                                            job.copyToClipboard, job.forceDiarize);
    const bool next = _initialised && !_initialising && !_busy && _jobs.isEmpty() && !_earlyEngine &&
                      _reservedNoteIds->size() == 1;
    // A new note's job that an idle queue runs next goes in already marked processing,
    // which saves its turn a round trip to the store: a row left processing by a crash runs
    // again at the next start just as one left queued.
    if (newNote && next) {
        row.status = statusText(TranscriptionJobStatus::processing);
        job.storedAsProcessing = true;
    }
    QCoro::Task<bool> insert = insertUnlessPending(*_deps.database, row, newNote);
    // An idle queue runs this job next, so its engine may start while its row is written:
    // the answer is taken only by the job's own turn, after the row is in. A job with the
    // settings' language waits for its turn to read it. A new note's engine waits for the
    // note to be stored: until then a crash would leave only the recording's journal, and
    // the next start uploads it again.
    if (!newNote && next && !job.language.isEmpty()) _earlyEngine = EarlyEngine{job.id, _startEngine(job, job.language)};
    bool created = false;
    std::exception_ptr insertFailure;
    try {
        created = co_await insert;
    } catch (...) {
        insertFailure = std::current_exception();
    }
    if (insertFailure) {
        if (alive) {
            auto ending = _endEarlyEngine(job.id);
            co_await ending;
        }
        std::rethrow_exception(insertFailure);
    }
    TraceMarks::mark("queue: job stored");
    if (stored) stored();
    if (!alive) co_return false;
    if (!created) {
        auto ending = _endEarlyEngine(job.id);
        co_await ending;
        kLog.debug(QStringLiteral("Refused %1: a stored job is still queued or processing").arg(note.id));
        co_return false;
    }

    if (_stopped) {
        // Stored before the stop: it runs at the next start like any job left waiting.
        auto ending = _endEarlyEngine(job.id);
        co_await ending;
        kLog.debug(QStringLiteral("Stored %1 for the next start: the queue is stopped").arg(job.noteId));
        co_return true;
    }
    _jobs.append(job);
    // Another job got in first: this one waits for its turn like any other.
    if (_busy || _jobs.size() != 1) {
        _dropEarlyEngine(job.id);
        if (job.storedAsProcessing) {
            // It went in marked processing as the next job, yet waits: its row says so
            // again, and its turn marks it like any other's.
            _jobs.last().storedAsProcessing = false;
            _markQueued(job.id);
        }
    }
    _publish(job.noteId, TranscriptionJobStatus::queued);
    kLog.debug(QStringLiteral("Queued %1; %2 job(s) in the queue").arg(job.noteId).arg(_jobs.size()));
    _startWorker();
    co_return true;
}

QCoro::Task<bool> TranscriptionQueue::enqueue(NoteToTranscribe note) {
    const EnqueueOptions defaults;
    co_return co_await enqueue(note, defaults);
}

QCoro::Task<void> TranscriptionQueue::_markQueued(QString jobId) {
    try {
        co_await _deps.database->updateTranscriptionJobStatus(jobId, statusText(TranscriptionJobStatus::queued));
    } catch (const std::exception& e) {
        // Left processing, it still runs: its turn marks it again, a restart resets it.
        kLog.error(QStringLiteral("Could not mark %1 as waiting: %2").arg(jobId, Logger::sanitize(QString::fromUtf8(e.what()))));
    }
}

void TranscriptionQueue::_startWorker() {
    if (_stopped || _busy || _jobs.isEmpty()) return;
    _processNext();  // runs on by itself; it never throws
}

QCoro::Task<void> TranscriptionQueue::_processNext() {
    if (_stopped || _busy || _jobs.isEmpty()) co_return;
    _busy = true;
    const LifeToken alive = guard_.token();
    while (!_jobs.isEmpty() && !_stopped) {
        const Job job = _jobs.first();
        co_await _runJob(job);
        if (!alive) co_return;
        _jobs.removeIf([&job](const Job& j) { return j.id == job.id; });
        for (const Job& waiting : _jobs) _publish(waiting.noteId, TranscriptionJobStatus::queued);
    }
    _busy = false;
    if (_jobs.isEmpty()) emit drained();
    if (alive) _announceIfIdle();
}

QCoro::Task<void> TranscriptionQueue::_runJob(Job job) {
    const LifeToken alive = guard_.token();
    std::exception_ptr failure;
    QString language = job.language;
    bool started = false;
    // Bookkeeping first: when it fails the job is reported failed and the queue goes on.
    // The engine starts while the row is marked: the mark protects nothing a crash could
    // lose (a row left queued runs again just as one left processing), and the engine's
    // answer is taken only once the mark is in.
    std::optional<QCoro::Task<std::optional<TranscriptionResult>>> engine;
    try {
        if (language.isEmpty()) language = co_await _deps.settings->getDefaultLanguage();
        const QString processing = statusText(TranscriptionJobStatus::processing);
        QCoro::Task<void> marking =
            job.storedAsProcessing ? alreadyStored() : _deps.database->updateTranscriptionJobStatus(job.id, processing);
        if (_earlyEngine && _earlyEngine->jobId == job.id) {
            engine.emplace(std::move(_earlyEngine->run));
            _earlyEngine.reset();
        } else {
            engine.emplace(_startEngine(job, language));
        }
        co_await marking;
        TraceMarks::mark("queue: processing stored");
        started = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!started && engine) discardEngineRun(std::move(*engine));
    if (!alive) co_return;

    if (started) {
        _publish(job.noteId, TranscriptionJobStatus::processing);
        kLog.debug(QStringLiteral("Started %1").arg(job.noteId));
        try {
            const Transcribed transcribed = co_await _performTranscription(job, language, std::move(*engine));
            if (!alive) co_return;
            const QString& text = transcribed.text;
            const QString completed = statusText(TranscriptionJobStatus::completed);
            const bool stepsFollow = _notes && !text.isEmpty() && !job.skipAiProcessing && _postProcessor;
            // Only the copy comes between the transcript and the end of a job without AI
            // steps: its end is written while the transcript is announced and copied.
            std::optional<QCoro::Task<void>> completing;
            if (!stepsFollow) completing.emplace(_deps.database->updateTranscriptionJobStatus(job.id, completed));
            if (transcribed.provider)
                _publish(job.noteId, TranscriptionJobStatus::transcribed, std::nullopt, transcribed.provider);
            if (_notes && !text.isEmpty()) {
                if (stepsFollow) {
                    const TranscriptionPostProcessor::Job aiJob{job.id, job.noteId, job.audioPath};
                    const TranscriptionPostProcessor::Announce announce = [this, alive, noteId = job.noteId](TranscriptionJobStatus s) {
                        if (alive) _publish(noteId, s);
                    };
                    co_await _postProcessor->process(aiJob, text, language, announce);
                    if (!alive) co_return;
                }
                co_await _copyToClipboardIfEnabled(job, text);
                if (!alive) co_return;
            }
            if (!completing) completing.emplace(_deps.database->updateTranscriptionJobStatus(job.id, completed));
            co_await std::move(*completing);
            TraceMarks::mark("queue: completed stored");
            if (alive) {
                _publish(job.noteId, TranscriptionJobStatus::completed);
                kLog.debug(QStringLiteral("Completed %1").arg(job.noteId));
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!failure || !alive) co_return;

    logFailure(job.noteId, failure);
    const QString payload = failurePayload(failure);
    co_await _markFailed(job, payload);
}

QCoro::Task<void> TranscriptionQueue::_markFailed(Job job, QString payload) {
    const LifeToken alive = guard_.token();
    try {
        const QString failed = statusText(TranscriptionJobStatus::failed);
        co_await _deps.database->updateTranscriptionJobStatus(job.id, failed, payload);
    } catch (const std::exception& e) {
        // The row stays queued or processing and runs again at the next start.
        kLog.error(QStringLiteral("Could not record the failure of %1: %2").arg(job.noteId, Logger::sanitize(QString::fromUtf8(e.what()))));
    }
    if (alive) _publish(job.noteId, TranscriptionJobStatus::failed, payload);
}

// An engine started early that its job will not use finishes on its own, unless the queue
// is stopping: stop() promises that nothing runs past it, so the engine is awaited then.
QCoro::Task<void> TranscriptionQueue::_endEarlyEngine(QString jobId) {
    if (!_earlyEngine || _earlyEngine->jobId != jobId) co_return;
    if (!_stopped) {
        _dropEarlyEngine(jobId);
        co_return;
    }
    auto engine = std::move(_earlyEngine->run);
    _earlyEngine.reset();
    auto discarding = discardEngineRun(std::move(engine));
    co_await discarding;
}

void TranscriptionQueue::_dropEarlyEngine(const QString& jobId) {
    if (!_earlyEngine || _earlyEngine->jobId != jobId) return;
    discardEngineRun(std::move(_earlyEngine->run));
    _earlyEngine.reset();
}

QCoro::Task<std::optional<TranscriptionResult>> TranscriptionQueue::_startEngine(Job job, QString language) {
    AudioTranscriber* transcriber = _deps.transcriber();
    const std::optional<QString> lang = language;
    co_return co_await transcriber->transcribe(job.audioPath, lang, job.forceDiarize, job.useRealtimeResult);
}

QCoro::Task<TranscriptionQueue::Transcribed> TranscriptionQueue::_performTranscription(
    Job job, QString language, QCoro::Task<std::optional<TranscriptionResult>> engine) {
    const LifeToken alive = guard_.token();
    // Read while the engine works, so that its answer waits for one round trip to the store,
    // not three: the note's call header is written before the recording is queued.
    QCoro::Task<bool> filtering = _deps.settings->getFilterBracketedText();
    std::optional<QCoro::Task<std::optional<TranscriptionNoteStore::Note>>> reading;
    if (_notes) reading.emplace(_notes->getNote(job.noteId));
    const std::optional<TranscriptionResult> result = co_await engine;
    if (!alive) co_return Transcribed{};
    if (!result) co_return Transcribed{QString(), QStringLiteral("none")};

    QString text = result->text;
    const bool filter = co_await filtering;
    if (!alive) co_return Transcribed{};
    if (filter && !text.isEmpty() && !hasSpeakerLabels(text)) text = SettingsService::filterBracketedText(text);

    if (!_notes || text.isEmpty()) co_return Transcribed{text, std::nullopt};
    const std::optional<TranscriptionNoteStore::Note> note = co_await std::move(*reading);
    if (!alive) co_return Transcribed{};
    // Its sealed transcript cannot be read for a call header, and a text written now would
    // be stored in clear: the job fails and can run again once the vault is open.
    if (note && note->locked) {
        TranscriptionException::Options locked;
        locked.code = TranscriptionErrorCode::vaultLocked;
        throw TranscriptionException(QStringLiteral("The note's project is locked"), locked);
    }
    const std::optional<QString> previous = note ? note->transcript : std::nullopt;
    if (const std::optional<QString> header = CallRecordingService::extractCallInfoHeader(previous))
        text = *header + QLatin1Char('\n') + text;
    const QString provider = transcriptionProviderName(result->provider);
    co_await _notes->updateTranscript(job.noteId, text, provider, language);
    TraceMarks::mark("queue: transcript stored");
    co_return Transcribed{text, provider};
}

QCoro::Task<void> TranscriptionQueue::_copyToClipboardIfEnabled(Job job, QString text) {
    const LifeToken alive = guard_.token();
    ClipboardCopyRule::Inputs inputs;
    inputs.jobAsksForCopy = job.copyToClipboard;
    if (!inputs.jobAsksForCopy) inputs.copyAfterTranscription = co_await _deps.settings->getCopyToClipboardAfterTranscription();
    if (!alive) co_return;
    if (!inputs.jobAsksForCopy && !inputs.copyAfterTranscription) {
        const std::optional<TranscriptionNoteStore::Note> note = co_await _notes->getNote(job.noteId);
        inputs.noteInScratchpad = note && note->projectId == SystemProjectIds::scratchpad;
        if (inputs.noteInScratchpad) inputs.quickNotesAutoCopy = co_await _deps.settings->getQuickNotesAutoCopy();
    }
    if (!alive || !ClipboardCopyRule::shouldCopy(inputs) || text.isEmpty()) co_return;
    try {
        _deps.copyToClipboard(text);
        TraceMarks::mark("queue: clipboard set");
    } catch (const std::exception& e) {
        kLog.debug(QStringLiteral("Clipboard copy failed: ") + QString::fromUtf8(e.what()));
    }
}

}  // namespace quillora
