/*
 * Runs the home page while it is shown: it starts and stops recordings, turns a finished one into
 * a stored note, and keeps the list in step with the transcription queue, the player, the floating
 * bubble and the desktop service. The recording panel has three sources: flags kept here for the
 * local recorder and the desktop, and one in the home state for the bubble. Coroutines that use
 * the page after a wait take a life token first and test it afterwards. The constructor connects
 * the services; the destructor disconnects them and rescues a local recording still running.
 */
#include "features/home/screens/home_screen_controller.h"

#include <QFileInfo>
#include <QUuid>
#include <qcoro/qcorotimer.h>

#include "core/database/pseudo_view_ids.h"
#include "core/helpers/share_intent_service.h"
#include "core/services/desktop/desktop_service.h"
#include "core/utils/exception_text.h"
#include "core/services/overlay/floating_bubble_service.h"
#include "core/services/settings/settings_service.h"
#include "core/services/transcription/elevenlabs_realtime_state.h"
#include "core/services/transcription/transcription_queue.h"
#include "core/utils/logger.h"
#include "core/widgets/snackbar_queue.h"
#include "core/notes/models/note_title.h"
#include "features/home/screens/home_controller.h"
#include "features/home/screens/home_import_controller.h"
#include "features/home/screens/home_synthesis_controller.h"
#include "core/services/audio/audio_recorder_service.h"
#include "core/services/notes/notes_repository.h"
#include "core/services/audio/player_error_text.h"
#include "core/services/audio/player_notifier.h"
#include "features/notes/widgets/move_to_project_sheet_controller.h"
#include "features/home/widgets/tag_filter_sheet_controller.h"
#include "l10n/l10n.h"
#include "core/failure_texts/localize_transcription_error.h"
#include "core/failure_texts/recorder_failure_text.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

namespace {
void log(const QString& line) { Logger::print(QStringLiteral("[HOME] ") + line); }

// Waits without blocking the event loop. The timer lives in the coroutine's frame, so it exists
// until it has fired.
QCoro::Task<void> sleep(int ms) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

}  // namespace

HomeScreenController::HomeScreenController(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)) {
    // Notes are stamped by this clock; a caller may supply its own, else it is the current local
    // time.
    if (!deps_.clock) deps_.clock = [] { return QDateTime::currentDateTime(); };
    recordingTimer_.setInterval(1000);
    // The duration is a count of one-second ticks. It is more than display: stopRecording() stores
    // it as the note's length.
    connect(&recordingTimer_, &QTimer::timeout, this, [this] {
        localDuration_ += std::chrono::seconds(1);
        emit recordingChanged();
    });
    desktopTimer_.setInterval(1000);
    // The desktop's recording has its own counter, so that neither source resets the other's time.
    connect(&desktopTimer_, &QTimer::timeout, this, [this] {
        desktopDuration_ += std::chrono::seconds(1);
        emit recordingChanged();
    });

    imports_ = new HomeImportController({deps_.home, deps_.notes, deps_.settings, deps_.queue, deps_.audioImport,
                                         deps_.snackbars, deps_.texts, deps_.clock, deps_.openVault},
                                        this);
    synthesis_ = new HomeSynthesisController(
        {deps_.home, deps_.notes, deps_.snackbars, deps_.copyText, deps_.texts, deps_.openVault}, this);
    // Files another program shared in wait for the page's first frame.
    QTimer::singleShot(0, this, [this] {
        const std::optional<QStringList> shared = ShareIntentService::instance().getPendingFiles();
        if (shared && !shared->isEmpty()) imports_->handleSharedFiles(*shared);
    });

    // Jobs already in the queue show their mark from the first frame on.
    const QSet<QString> queued = deps_.queue->getQueuedNoteIds();
    if (!queued.isEmpty()) {
        // The set is copied, so these marks are the jobs known at construction; later changes
        // arrive through the queue's signal connected below.
        QTimer::singleShot(0, this, [alive = guard_.token(), this, queued] {
            if (!alive) return;
            for (const QString& id : queued) deps_.home->addTranscribingNote(id);
        });
    }
    connections_ << connect(deps_.queue, &TranscriptionQueue::statusStream, this, &HomeScreenController::onQueueStatus);

    // The destructor asks this member, not deps_.recorder, whether there is still a recorder to
    // clean up.
    recorderAlive_ = deps_.recorder;
    const LifeToken alive = guard_.token();
    HomeScreenController* const self = this;
    // A plain callback, not a connection, so disconnecting does not reach it. It carries the life
    // token instead, and the destructor empties it.
    deps_.recorder->recordingStoppedCallback = [alive, self](std::optional<QString> path, int seconds) {
        if (alive) self->onRecorderStopped(std::move(path), seconds);
    };
    connections_ << connect(deps_.recorder, &AudioRecorderService::realtimeStateChanged, this,
                            &HomeScreenController::onRealtimeState);

    if (deps_.bubble) {
        log(QStringLiteral("Inicializujem floating bubble listener"));
        connections_ << connect(deps_.bubble, &FloatingBubbleService::recordingStateChanged, this,
                                &HomeScreenController::onBubbleRecordingState);
        connections_ << connect(deps_.bubble, &FloatingBubbleService::recordingDurationChanged, this,
                                [this](qint64 ms) {
                                    deps_.home->updateFloatingBubbleRecordingDuration(std::chrono::milliseconds(ms));
                                    emit recordingChanged();
                                });
        // A recording begun in the bubble before this page existed sent its signal too early to be
        // heard here, so the state is asked for once.
        QTimer::singleShot(0, this, [this] { syncFloatingBubbleRecordingState(); });
    }
    if (deps_.desktop) {
        log(QStringLiteral("Initializing desktop recording listener"));
        deps_.desktop->onRecordingError = [alive, self](const QString& title, const QString& message) {
            log(QStringLiteral("Microphone error callback: ") + title + QStringLiteral(" - ") + message);
            // The snackbar goes through the event loop and the token is tested there, when the
            // message is due, so a page closed in between shows nothing.
            QTimer::singleShot(0, [alive, self, title, message] {
                if (!alive) {
                    log(QStringLiteral("Not mounted, skipping snackbar"));
                    return;
                }
                log(QStringLiteral("Showing microphone error snackbar"));
                self->deps_.snackbars->show({message, QStringLiteral("warning"), desktopErrorMs, title, {}, {}});
            });
        };
        // Queued: the window follows a dictation's stop once the recorder has finished the
        // file, rather than making the user's wait for the text longer by its redraw.
        connections_ << connect(deps_.desktop, &DesktopService::recordingStateChanged, this,
                                &HomeScreenController::onDesktopRecordingState, Qt::QueuedConnection);
    }
    if (deps_.player) {
        connections_ << connect(deps_.player, &PlayerNotifier::stateChanged, this, &HomeScreenController::playbackChanged);
        connections_ << connect(deps_.player, &PlayerNotifier::stateChanged, this, &HomeScreenController::onPlayerState);
        // An error already standing when the page opens counts as known and is not announced;
        // onPlayerState() tells of changes from here on.
        lastPlayerError_ = deps_.player->state().lastError;
    }
    // The bubble's flag lives in the home state; the recording panel follows it.
    connections_ << connect(deps_.home, &HomeController::stateChanged, this, [this, last = false]() mutable {
        // The home state changes for many reasons; the remembered value lets through just a change
        // of this flag. It starts as false, so a bubble already recording is passed on at the
        // first change of state.
        if (deps_.home->state().isFloatingBubbleRecording == last) return;
        last = deps_.home->state().isFloatingBubbleRecording;
        emit recordingChanged();
    });
}

// Timers and connections go first, so that nothing calls back into the page while it is taken
// apart; the recorder comes last.
HomeScreenController::~HomeScreenController() {
    recordingTimer_.stop();
    desktopTimer_.stop();
    for (const auto& connection : connections_) disconnect(connection);
    ShareIntentService::instance().dispose();
    if (!recorderAlive_) return;
    // Emptied before the recorder is stopped below, so that this stop is not reported back to the
    // closing page.
    recorderAlive_->recordingStoppedCallback = {};
    // A recording left running would make the next start fail: stop it and keep it.
    if (isLocalRecording_ && !isStopping_)
        finishAbandonedRecording(deps_, pendingRecordingPath_, deps_.home->projectIdForNewNote(),
                                 static_cast<int>(localDuration_.count()));
}

const L10n& HomeScreenController::texts() const { return deps_.texts(); }

void HomeScreenController::showMessage(const QString& text, bool error, int durationMs) {
    deps_.snackbars->show({text, error ? QStringLiteral("error") : QStringLiteral("info"), durationMs, {}, {}, {}});
}

// Speaks up for a missing key and a missing engine; other results pass silently here, and
// stopRecording() announces an enqueued job itself.
void HomeScreenController::tellUntranscribed(AutoTranscribeResult result) {
    if (result != AutoTranscribeResult::noApiKey && result != AutoTranscribeResult::noEngine) return;
    SnackbarQueue::Message message;
    const bool noKey = result == AutoTranscribeResult::noApiKey;
    message.text = noKey ? texts().autoTranscribeMissingKey() : texts().savedWithoutTranscription();
    message.kind = noKey ? QStringLiteral("error") : QStringLiteral("warning");
    message.durationMs = untranscribedMs;
    // The button is offered when the page was given a way to open the settings. Its action holds a
    // copy of that function and not this object, so the message may outlast the page.
    if (deps_.openSettings) {
        message.actionText = texts().openSettings();
        const auto open = deps_.openSettings;
        message.action = [open] { open(QStringLiteral("transcription")); };
    }
    deps_.snackbars->show(std::move(message));
}

// Recording state --------------------------------------------------------------------

bool HomeScreenController::isRecording() const {
    return isLocalRecording_ || deps_.home->state().isFloatingBubbleRecording || isDesktopRecording_;
}

std::chrono::seconds HomeScreenController::recordingDuration() const {
    const HomeState& state = deps_.home->state();
    // The bubble comes before the desktop and the desktop before the local recorder, the same
    // order in which toggleRecording() picks what to stop, so the time shown belongs to the
    // recording a tap would end.
    if (state.isFloatingBubbleRecording)
        return std::chrono::duration_cast<std::chrono::seconds>(state.floatingBubbleRecordingDuration);
    if (isDesktopRecording_) return desktopDuration_;
    return localDuration_;
}

// Minutes run on past the hour: 3725 seconds give 62:05, and 9 seconds give 0:09.
QString HomeScreenController::minutesAndSeconds(std::chrono::seconds duration) {
    const qint64 total = duration.count();
    return QString::number(total / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(total % 60, 2, 10, QLatin1Char('0'));
}

QString HomeScreenController::recordingTimeText() const { return minutesAndSeconds(recordingDuration()); }

QString HomeScreenController::liveTranscript() const {
    // The tail is kept, since the newest words stand at the end. The ellipsis is added on top, so
    // a cut text is one character longer than the limit.
    if (realtimeText_.size() <= liveTranscriptChars) return realtimeText_;
    return QStringLiteral("…") + realtimeText_.right(liveTranscriptChars);
}

// The counter is zeroed on a stop as well as on a start, so whoever needs the length must read
// localDuration_ before calling this.
void HomeScreenController::setLocalRecording(bool recording) {
    isLocalRecording_ = recording;
    localDuration_ = std::chrono::seconds(0);
    if (recording) recordingTimer_.start();
    else recordingTimer_.stop();
    emit recordingChanged();
}

// Decides where a new recording goes. The normal kind means the note belongs to the list shown and
// may be added to it; the other two send it to the inbox. All notes, where no id is set, counts as
// normal.
HomeScreenController::ViewKind HomeScreenController::viewKind() const {
    const std::optional<QString>& current = deps_.home->state().currentProjectId;
    if (!current || !PseudoViewIds::contains(*current)) {
        // A locked project whose vault stayed closed takes no new note: it goes to the inbox.
        if (current && !deps_.home->projectIdForNewNote()) return ViewKind::otherPseudo;
        return ViewKind::normal;
    }
    return *current == PseudoViewIds::trash ? ViewKind::trash : ViewKind::otherPseudo;
}

bool HomeScreenController::holdsAudio(const std::optional<QString>& path) { return RecordingFile::holdsAudio(path); }

// Buttons ----------------------------------------------------------------------------

void HomeScreenController::toggleRecording() {
    // A running recording is ended before a new one may start. A bubble flagged as recording
    // without a bubble service falls through to the next test.
    if (deps_.home->state().isFloatingBubbleRecording && deps_.bubble) {
        deps_.bubble->stopRecording();
    } else if (isDesktopRecording_ && deps_.desktop) {
        deps_.desktop->stopRecordingFromUi();
    } else if (isLocalRecording_) {
        stopRecording();
    } else {
        startRecording();
    }
}

void HomeScreenController::onMiniRecordTap() {
    // The lambda captures nothing on purpose. Captures live in the lambda object, which is gone
    // when this method returns, while the coroutine may still be waiting; parameters are copied
    // into its frame and stay valid.
    auto run = [](LifeToken alive, HomeScreenController* self) -> QCoro::Task<void> {
        if (self->deps_.home->state().isFloatingBubbleRecording && self->deps_.bubble) {
            co_await self->deps_.bubble->stopRecording();
        } else if (self->isDesktopRecording_ && self->deps_.desktop) {
            self->deps_.desktop->stopRecordingFromUi();
        } else if (self->isLocalRecording_) {
            co_await self->stopRecording();
        } else {
            if (self->deps_.home->state().notesExpanded) {
                self->deps_.home->toggleNotesExpanded();
                // The expanded notes are folded first and get 220 ms before the recording starts.
                // The page may close in that time, hence the test after it.
                co_await sleep(220);
                if (!alive) co_return;
            }
            co_await self->startRecording();
        }
    };
    run(guard_.token(), this);
}

QCoro::Task<void> HomeScreenController::startRecording() {
    const LifeToken alive = guard_.token();
    HomeScreenController* const self = this;
    // Playback is stopped before the recorder starts, so the note being played does not sound into
    // the new recording.
    if (deps_.player && deps_.player->state().currentlyPlayingId) {
        co_await deps_.player->stop();
        if (!alive) co_return;
    }
    // The shown project locked and the vault closed: the password first. The recording
    // starts once the vault is open, or for the inbox when the user chose that (and the
    // page says so); cancelled, nothing is recorded.
    // Named: g++ 12 destroys a temporary coroutine argument of this kind twice.
    const std::function<void()> diverted = [alive, self] {
        if (alive) self->showMessage(self->texts().vaultLockedNewNotesToInbox(), false);
    };
    const bool proceed = co_await LockedProjectGate::beforeRecording(*deps_.home, deps_.openVaultForRecording, diverted);
    if (!alive || !proceed) co_return;
    // Clears what the last recording left behind. isStopping_ stays set after a stop and is reset
    // nowhere else, so without this line the next stop would return at once and save nothing.
    isStopping_ = false;
    pendingRecordingPath_.reset();
    isRealtimeActive_ = false;
    realtimeText_.clear();
    emit realtimeChanged();
    AudioRecorderService* recorder = deps_.recorder;
    try {
        // Must be set before the start below. The setting is read again for each recording, so a
        // change takes effect at the next one.
        recorder->realtimeDisabled = co_await deps_.settings->getCallRecordingRootMode();
        const std::optional<QString> path = co_await recorder->startRecording();
        if (!alive) co_return;
        // No path means that the recorder did not start. When it gives no reason, the user is told
        // of a missing permission.
        if (!path) {
            showMessage(recorderFailureText(texts(), recorder->lastFailure.value_or(RecorderFailure::permissionDenied)), true);
            co_return;
        }
        // Kept as the fallback for a stop that throws or returns no path.
        pendingRecordingPath_ = path;
    } catch (...) {
        if (alive) showMessage(texts().error(loggedErrorText(texts(), std::current_exception(), QStringLiteral("[HOME] Recording start"))), true);
        co_return;
    }
    // Reached when the recorder is running: from here the timer counts, the buttons stop instead
    // of start, and the destructor has a recording to rescue.
    setLocalRecording(true);
}

QCoro::Task<void> HomeScreenController::stopRecording() {
    // A recording can end through this method or through the recorder's callback,
    // handleRecordingStopped(). The first to arrive sets the flag and makes the note; the other
    // returns here, so one recording does not become two notes.
    if (isStopping_) co_return;
    isStopping_ = true;
    const LifeToken alive = guard_.token();
    AudioRecorderService* recorder = deps_.recorder;
    std::optional<QString> path;
    try {
        path = co_await recorder->stopRecording();
    } catch (...) {
        // A failed stop is not the end: the file may still hold what was recorded, so the path
        // known from the start is tried below.
        log(QStringLiteral("stop failed: ") + exceptionText(std::current_exception()));
    }
    if (!alive) co_return;
    recordingTimer_.stop();
    // Copied before the save, because setLocalRecording(false) at the end zeroes the counter.
    const std::chrono::seconds duration = localDuration_;
    if (!path) path = pendingRecordingPath_;
    pendingRecordingPath_.reset();

    if (!holdsAudio(path)) {
        if (recorder->lastError) log(QStringLiteral("recording failed: ") + *recorder->lastError);
        // The user is told it is gone: nothing of it may turn up again.
        if (path) RecordingFile::discard(*path);
        // The recorder's own error text goes to the log; the user sees a text chosen by the kind
        // of failure, which is taken as no audio when none was given.
        showMessage(recorderFailureText(texts(), recorder->lastFailure.value_or(RecorderFailure::noAudio)), true);
        setLocalRecording(false);
        co_return;
    }
    // The view is read at the stop, not at the start: a user who changed lists while recording
    // gets the note where the page stands now.
    const ViewKind kind = viewKind();
    VoiceNote note;
    note.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    note.audioPath = path;
    note.duration = duration;
    note.createdAt = deps_.clock();
    note.syncStatus = QStringLiteral("local_only");
    // A recording made in the Trash goes to the inbox, as a dictation does: a new
    // recording is never born deleted.
    note.projectId = kind == ViewKind::normal ? deps_.home->projectIdForNewNote() : std::nullopt;
    try {
        // Stored before it is shown, so a save that throws leaves no note in the list that the
        // store does not have.
        co_await deps_.notes->saveNote(note);
        if (!alive) co_return;
        // A note bound for the inbox is not added to the list, which shows something else; the
        // message alone tells where it went.
        if (kind == ViewKind::normal) {
            deps_.home->addNoteToState(note);
            showMessage(texts().savedWithDuration(note.durationString()), false);
            emit scrollToTopRequested();
        } else {
            showMessage(texts().savedToInbox(), false);
        }
        const AutoTranscribeResult result = co_await deps_.home->autoTranscribeIfEnabled(note);
        if (!alive) co_return;
        if (result == AutoTranscribeResult::enqueued) showMessage(texts().postRecordingTranscribing(), false);
        else tellUntranscribed(result);
    } catch (...) {
        if (!alive) co_return;
        showMessage(texts().errorSaving(loggedErrorText(texts(), std::current_exception(), QStringLiteral("[HOME] Saving the recording"))), true);
    }
    // Comes after the save and the queueing, so the panel leaves its recording state once the
    // outcome has been told.
    setLocalRecording(false);
}

// Called from the destructor, so the page is gone after the first wait. All it needs is taken by
// value and no member may be used. It follows the steps of stopRecording() without messages:
// failures go to the log.
QCoro::Task<void> HomeScreenController::finishAbandonedRecording(Dependencies deps, std::optional<QString> pendingPath,
                                                                 std::optional<QString> projectId, int seconds) {
    log(QStringLiteral("Home screen closed while recording: stopping and saving"));
    std::optional<QString> path;
    try {
        path = co_await deps.recorder->stopRecording();
    } catch (...) {
        log(QStringLiteral("stop failed: ") + exceptionText(std::current_exception()));
    }
    if (!path) path = pendingPath;
    if (!holdsAudio(path)) {
        if (path) RecordingFile::discard(*path);
        co_return;
    }
    VoiceNote note;
    note.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    note.audioPath = path;
    note.duration = std::chrono::seconds(seconds);
    note.createdAt = deps.clock();
    note.projectId = projectId;
    try {
        co_await deps.notes->saveNote(note);
        // The controller outlives its pages (it is the container's).
        deps.home->addNoteToState(note);
        // The result is dropped, as no page is left to show a message on.
        co_await deps.home->autoTranscribeIfEnabled(note);
    } catch (...) {
        log(QStringLiteral("saving the recording failed: ") + exceptionText(std::current_exception()));
    }
}

void HomeScreenController::onRecorderStopped(std::optional<QString> path, int seconds) {
    // A stop reported while none of the three sources is recording is ignored.
    if (isRecording()) handleRecordingStopped(std::move(path), seconds);
}

// Serves a stop reported by the recorder: the file and its length come with the call, so the
// recorder is not stopped again. The home controller makes the note, and the length shown is the
// one handed in, not the page's own count.
QCoro::Task<void> HomeScreenController::handleRecordingStopped(std::optional<QString> path, int seconds) {
    if (isStopping_) co_return;
    isStopping_ = true;
    const LifeToken alive = guard_.token();
    recordingTimer_.stop();
    // The path remembered from the start fills in for a missing one; with neither, no note is made
    // and the recording state is just cleared.
    if (!path) path = pendingRecordingPath_;
    pendingRecordingPath_.reset();
    if (path) {
        const std::optional<VoiceNote> note = co_await deps_.home->createNoteFromRecording(*path, seconds);
        if (!alive) co_return;
        if (note) {
            showMessage(texts().savedWithDuration(minutesAndSeconds(std::chrono::seconds(seconds))), false);
            const AutoTranscribeResult result = co_await deps_.home->autoTranscribeIfEnabled(*note);
            if (!alive) co_return;
            tellUntranscribed(result);
        }
    }
    setLocalRecording(false);
}

// Streams ------------------------------------------------------------------------------

void HomeScreenController::onQueueStatus(const TranscriptionStatus& status) {
    using S = TranscriptionJobStatus;
    // Steps from queued to tagging keep the note marked as being worked on, the three final states
    // unmark it, and assigning leaves the mark as it is.
    switch (status.status) {
    case S::queued:
    case S::processing:
    case S::transcribed:
    case S::summarizing:
    case S::summarized:
    case S::tagging:
        deps_.home->addTranscribingNote(status.noteId);
        break;
    case S::completed:
    case S::failed:
    case S::cancelled:
        deps_.home->removeTranscribingNote(status.noteId);
        break;
    case S::assigning:
        break;
    }
    // The note is read again from the store at these three steps, so its text can appear before
    // the whole job has ended.
    if (status.status == S::transcribed || status.status == S::summarized || status.status == S::completed)
        patchFromStore(status.noteId, status.status);
    if (status.status == S::failed) showMessage(texts().transcriptionError(localizeTranscriptionError(texts(), status.error)), true);
}

QCoro::Task<void> HomeScreenController::patchFromStore(QString noteId, TranscriptionJobStatus status) {
    const LifeToken alive = guard_.token();
    std::optional<VoiceNote> note;
    try {
        note = co_await deps_.notes->getNoteById(noteId);
    } catch (...) {
        log(QStringLiteral("reading the note failed: ") + exceptionText(std::current_exception()));
    }
    if (!alive) co_return;
    // Before completion a note that was read replaces the shown one and a missing one is skipped;
    // the task highlights and the message wait for the end of the job.
    if (status != TranscriptionJobStatus::completed) {
        if (note) deps_.home->updateNoteInState(*note);
        co_return;
    }
    // At completion there is nothing to patch with if the note is missing or could not be read, so
    // the whole list is loaded instead, without a message.
    if (!note) {
        deps_.home->loadNotes();
        co_return;
    }
    deps_.home->updateNoteInState(*note);
    deps_.home->refreshTaskHighlights();
    showMessage(texts().transcriptionComplete(NoteTitle::shown(texts(), *note)), false);
}

void HomeScreenController::onDesktopRecordingState(bool recording) {
    log(QStringLiteral("Desktop recording state: ") + (recording ? QStringLiteral("true") : QStringLiteral("false")));
    // Stopped and zeroed for both states, so a start reported twice counts from 0 again.
    desktopTimer_.stop();
    desktopDuration_ = std::chrono::seconds(0);
    isDesktopRecording_ = recording;
    if (recording) desktopTimer_.start();
    emit recordingChanged();
    // Unlike a local recording, this one adds no note to the list itself, so the list is loaded
    // again after a delay.
    if (!recording) reloadLater();
}

QCoro::Task<void> HomeScreenController::reloadLater() {
    const LifeToken alive = guard_.token();
    co_await sleep(reloadAfterExternalRecordingMs);
    // Skipped, not postponed, when a local recording began during the wait; the list is then left
    // alone while it runs.
    if (!alive || isLocalRecording_) co_return;
    log(QStringLiteral("Refresh after desktop recording"));
    co_await deps_.home->loadNotes();
}

void HomeScreenController::onBubbleRecordingState(bool recording) {
    log(QStringLiteral("Prijatý floating bubble recording state: ") + (recording ? QStringLiteral("true") : QStringLiteral("false")));
    deps_.home->setFloatingBubbleRecording(recording);
    if (!recording) reloadLater();
}

void HomeScreenController::syncFloatingBubbleRecordingState() {
    if (!deps_.bubble) return;
    const bool service = deps_.bubble->isRecording();
    const bool shown = deps_.home->state().isFloatingBubbleRecording;
    log(QStringLiteral("Sync floating bubble recording state: ") + (service ? QStringLiteral("true") : QStringLiteral("false")) +
        QStringLiteral(" (was: ") + (shown ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(")"));
    // The service decides: where the home state disagrees, it is set to what the service reports.
    // This runs soon after construction and on each resume, to make up for signals that did not
    // arrive.
    if (service == shown) return;
    deps_.home->setFloatingBubbleRecording(service);
    // A bubble found recording may have been at it for a while, so its elapsed time is taken over
    // as well.
    if (service)
        deps_.home->updateFloatingBubbleRecordingDuration(std::chrono::milliseconds(deps_.bubble->currentRecordingDurationMs()));
}

void HomeScreenController::onRealtimeState(const ElevenLabsRealtimeState& state) {
    using S = ElevenLabsRealtimeStatus;
    // Active covers the connecting before the first words and the finalizing after the last ones.
    // The transcript below replaces the old text whole and is not appended to it.
    isRealtimeActive_ = state.status == S::connecting || state.status == S::streaming || state.status == S::finalizing;
    realtimeText_ = state.transcript;
    emit realtimeChanged();
}

void HomeScreenController::onResumed() {
    // The refresh is started but not awaited, so the bubble's state is compared without waiting
    // for the list.
    deps_.home->refresh();
    syncFloatingBubbleRecordingState();
}

// Sheets, imports and synthesis --------------------------------------------------------

QObject* HomeScreenController::importsObject() const { return imports_; }
QObject* HomeScreenController::synthesisObject() const { return synthesis_; }

void HomeScreenController::openTagFilter() {
    if (!deps_.tags) return;
    // One sheet controller is kept at a time. The previous one goes by deleteLater(), since it may
    // still be in use by the event being handled.
    if (openSheet_) openSheet_->deleteLater();
    auto* sheet = new TagFilterSheetController({deps_.home, deps_.tags, deps_.snackbars, deps_.texts}, this);
    openSheet_ = sheet;
    emit tagFilterRequested(sheet);
}

void HomeScreenController::openMoveSheet() {
    if (!deps_.projects) return;
    if (openSheet_) openSheet_->deleteLater();
    MoveToProjectSheetController::Dependencies d;
    d.projects = deps_.projects;
    d.scratchpadName = texts().scratchpadProjectName();
    d.callsName = texts().callsProjectName();
    // The selection may span projects: no place is marked but the inbox.
    auto* sheet = new MoveToProjectSheetController(
        std::move(d), std::nullopt, static_cast<int>(deps_.home->state().selectedNoteIds.size()), this);
    // The choice is passed on as a signal; nothing is moved here.
    connect(sheet, &MoveToProjectSheetController::chosen, this, &HomeScreenController::moveTargetChosen);
    openSheet_ = sheet;
    emit moveSheetRequested(sheet);
}

void HomeScreenController::importAudioFiles() { imports_->importAudio(); }

void HomeScreenController::importText() { imports_->requestTextImport(); }

void HomeScreenController::startSynthesis() { synthesis_->synthesizeCurrentProject(); }

// Playback -----------------------------------------------------------------------------

void HomeScreenController::onPlayerState() {
    const std::optional<QString> error = deps_.player->state().lastError;
    // The player's state also changes for reasons other than errors, so the comparison shows an
    // error once. A cleared error is remembered as none, and the same text coming up again later
    // is therefore shown again.
    if (error == lastPlayerError_) return;
    lastPlayerError_ = error;
    if (!error) return;
    QPointer<PlayerNotifier> player(deps_.player);
    // Runs from the button and again when the message hides. The test for a standing error spares
    // the second call, and the weak pointer covers a player that is gone by then.
    const auto clear = [player] {
        if (player && player->state().lastError) player->clearError();
    };
    SnackbarQueue::Message message;
    message.text = PlayerErrorText::localized(*error, texts());
    message.kind = QStringLiteral("error");
    message.durationMs = playerErrorMs;
    message.actionText = texts().ok();
    message.action = clear;
    message.persistent = true;
    message.onHidden = clear;
    deps_.snackbars->show(std::move(message));
}

QString HomeScreenController::playingNoteId() const {
    return deps_.player ? deps_.player->state().currentlyPlayingId.value_or(QString()) : QString();
}

bool HomeScreenController::isPlaying() const { return deps_.player && deps_.player->state().isPlaying; }

double HomeScreenController::playbackProgressValue() const { return playbackProgress(playingNoteId()); }

double HomeScreenController::playbackProgress(const QString& noteId) const {
    return deps_.player ? deps_.player->getProgressForNote(noteId) : 0.0;
}

void HomeScreenController::togglePlayback(const QString& noteId) {
    if (!deps_.player) return;
    QString audioPath;
    // The path is taken from the notes shown now. An id not among them, or a note without audio,
    // leaves it empty and nothing is played.
    for (const VoiceNote& note : deps_.home->state().notes)
        if (note.id == noteId && note.hasAudio()) audioPath = *note.audioPath;
    if (audioPath.isEmpty()) return;
    // Free of captures, as in onMiniRecordTap(): the id and the path are copied into the
    // coroutine's frame and outlive this call.
    auto run = [](LifeToken alive, HomeScreenController* self, PlayerNotifier* player, QString id, QString path) -> QCoro::Task<void> {
        try {
            co_await player->togglePlayback(id, path);
        } catch (...) {
            // The failure may come after the page has closed, so the token is tested before the
            // message and the texts are used.
            if (alive) self->showMessage(self->texts().errorPlayback(loggedErrorText(self->texts(), std::current_exception(), QStringLiteral("[HOME] Playback"))), true);
        }
    };
    // Named values: a temporary handed straight to a coroutine is not safe with this compiler.
    const LifeToken alive = guard_.token();
    PlayerNotifier* player = deps_.player;
    auto playing = run(alive, this, player, noteId, audioPath);
    // A QCoro task starts at once and runs to its end even when its handle is dropped, so nothing
    // has to wait for it here.
    Q_UNUSED(playing);
}

}  // namespace quillora
