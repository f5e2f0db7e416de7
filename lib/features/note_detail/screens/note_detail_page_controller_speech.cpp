// The note page's transcription again with the queue's progress, and reading aloud.
#include "features/note_detail/screens/note_detail_page_controller.h"

#include <QFileInfo>
#include <QUuid>
#include <algorithm>

#include "core/database/app_database.h"
#include "core/helpers/share_exception.h"
#include "core/helpers/share_utils.h"
#include "core/services/notes/note_detail_controller.h"
#include "core/utils/exception_text.h"
#include "core/services/transcription/transcription_queue.h"
#include "core/services/tts/tts_service.h"
#include "core/utils/logger.h"
#include "features/note_detail/screens/home_list_hooks.h"
#include "core/services/audio/audio_recorder_service.h"
#include "core/services/notes/notes_repository.h"
#include "core/services/audio/player_notifier.h"
#include "core/failure_texts/localize_transcription_error.h"
#include "core/failure_texts/recorder_failure_text.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

// ---------------------------------------------------------------------------------------
// Transcription again, the queue's progress and reading aloud

void NoteDetailPageController::startElapsedTimer(const QString& label, bool resetElapsed) {
    Logger::print(QStringLiteral("[TIMER] _startTranscribeTimer called with label: %1, resetElapsed: %2")
                      .arg(label, resetElapsed ? QStringLiteral("true") : QStringLiteral("false")));
    elapsedTimer_.stop();
    if (resetElapsed)
        deps_.controller->setTranscribeProgress(label);
    else
        deps_.controller->setTranscribeLabel(label);
    elapsedTimer_.start();
}

void NoteDetailPageController::stopElapsedTimer() {
    elapsedTimer_.stop();
    // The timer is stopped in any case, but the controller is touched only while the page is
    // mounted.
    if (mounted_) deps_.controller->setTranscribeProgress(QString());
}

void NoteDetailPageController::retranscribe() { retranscribeAsync(false); }
void NoteDetailPageController::retranscribeWithSpeakers() { retranscribeAsync(true); }

// Hands the note to the queue and returns; the transcription itself is followed through
// handleStatus(). The audio must exist as a file, since a path alone gives the queue nothing to
// read.
QCoro::Task<void> NoteDetailPageController::retranscribeAsync(bool withSpeakers) {
    const auto note = shownNote();
    if (!note || !hasAudioFile()) {
        sayError(l10n().audioNotFound());
        co_return;
    }
    if (!deps_.queue) co_return;
    // Taken before the first suspension, because the page can be destroyed during a co_await while
    // this coroutine still resumes. After each wait the token is checked before a member is
    // touched.
    const LifeToken alive = guard_.token();
    // Opened while the vault was open, which has closed since: the note's sealed transcript
    // can be neither read for its call header nor written again until it opens.
    auto hiding = deps_.notes->isHiddenByVault(note->id);
    const bool hidden = co_await hiding;
    if (!alive) co_return;
    if (hidden) {
        sayError(l10n().vaultProjectLocked());
        co_return;
    }
    // The count is widened to 64 bits before it is multiplied, so a long recording does not
    // overflow: 90000 becomes 90000000.
    TranscriptionQueue::NoteToTranscribe job{note->id, note->audioPath,
                                             qint64(note->duration.count()) * 1000};
    TranscriptionQueue::EnqueueOptions options;
    options.forceDiarize = withSpeakers;
    bool accepted = false;
    try {
        auto enqueuing = deps_.queue->enqueue(job, options);
        accepted = co_await enqueuing;
        if (!alive) co_return;
    } catch (...) {
        if (alive) sayError(l10n().transcriptionError(loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Transcription start"))));
        co_return;
    }
    // A job the queue did not accept ends here without a message, and the list is not told, so it
    // does not mark a note that nobody is transcribing.
    if (!alive || !accepted) co_return;
    if (deps_.home) deps_.home->addTranscribingNote(note->id);
    say(l10n().transcriptionQueued());
}

// Gives the run time in seconds, or nothing when it is not known. The page's own clock comes first
// and keeps fractions: 12345 ms gives 12.345. Without it the stored job is read, which needs both
// a start and an end time and yields whole seconds.
QCoro::Task<std::optional<double>> NoteDetailPageController::processingSeconds() {
    const LifeToken alive = guard_.token();
    if (processingClock_.isValid()) co_return double(processingClock_.elapsed()) / 1000.0;
    // Opened while the job was already under way: the job's own times tell.
    if (!deps_.database) co_return std::nullopt;
    auto reading = deps_.database->getTranscriptionJobByNoteId(route_.noteId);
    const std::optional<TranscriptionJob> job = co_await reading;
    if (!alive) co_return std::nullopt;
    if (!job || !job->startedAt || !job->completedAt) co_return std::nullopt;
    co_return double(job->startedAt->secsTo(*job->completedAt));
}

// Moves the page through the stages of one job: processing, transcribed, summarizing, summarized,
// tagging, then completed or failed. The status is taken by value, so it stays valid across the
// waits. Each stage that starts work switches its own busy flag on and restarts the timer with its
// label.
QCoro::Task<void> NoteDetailPageController::handleStatus(TranscriptionStatus status) {
    const LifeToken alive = guard_.token();
    switch (status.status) {
    case TranscriptionJobStatus::processing:
        // The clock started here is what processingSeconds() reads at completion, and the provider
        // of an earlier run is dropped so that it cannot turn up in this run's message.
        processingClock_.start();
        lastProvider_.reset();
        deps_.controller->setTranscribing(true);
        startElapsedTimer(l10n().transcribing());
        break;
    case TranscriptionJobStatus::transcribed: {
        // Remembered for the completion message, whose own status may come without a provider;
        // "none" is not kept as a name.
        if (status.provider && status.provider != QLatin1String("none")) lastProvider_ = status.provider;
        auto reading = readNote();
        const auto note = co_await reading;
        if (!alive || !mounted_ || !note) co_return;
        deps_.controller->updateNote(*note);
        // Refills only what this stage has produced. The summarized stage passes the opposite
        // flags, and completion passes all three.
        refillFields(true, true, false);
        break;
    }
    case TranscriptionJobStatus::summarizing:
        deps_.controller->setTranscribing(false);
        deps_.controller->setSummarizing(true);
        startElapsedTimer(l10n().summarizing());
        break;
    case TranscriptionJobStatus::summarized: {
        auto reading = readNote();
        const auto note = co_await reading;
        if (!alive || !mounted_ || !note) co_return;
        deps_.controller->updateNote(*note);
        refillFields(false, false, true);
        break;
    }
    case TranscriptionJobStatus::tagging:
        deps_.controller->setSummarizing(false);
        deps_.controller->setGeneratingTags(true);
        startElapsedTimer(l10n().generatingTags());
        break;
    case TranscriptionJobStatus::completed: {
        stopElapsedTimer();
        // Has to be asked before the clock is invalidated below, otherwise the measured time would
        // be lost and only the stored job could answer.
        auto timing = processingSeconds();
        std::optional<double> seconds;
        // A failure to learn the time is not allowed to stop the completion: the flags are still
        // reset and the note still refreshed.
        try {
            seconds = co_await timing;
            if (!alive) co_return;
        } catch (...) {
        }
        if (!alive) co_return;
        processingClock_.invalidate();
        auto reading = readNote();
        const auto note = co_await reading;
        if (!alive) co_return;
        // Comes before the check for the note, so the busy flags are cleared even when the note
        // can no longer be read.
        deps_.controller->resetProcessingState();
        if (!mounted_ || !note) co_return;
        deps_.controller->updateNote(*note);
        auto reloading = deps_.controller->reloadTags();
        co_await reloading;
        if (!alive || !mounted_) co_return;
        refillFields(true, true, true);
        // Written with one decimal: 12.345 seconds are shown as 12.3 in a language with a decimal
        // point.
        QString text = l10n().transcribedIn(l10n().formats().decimal(seconds.value_or(0.0), 1));
        // The provider named in the final status wins unless it is empty or "none"; then the one
        // remembered at the transcribed stage is used. If neither exists, the text has no
        // bracketed part.
        const std::optional<QString> provider = status.provider && !status.provider->isEmpty() &&
                                                        status.provider != QLatin1String("none")
                                                    ? status.provider
                                                    : lastProvider_;
        if (provider && !provider->isEmpty()) text += QStringLiteral(" (%1)").arg(*provider);
        say(text);
        break;
    }
    // Clears the same timer, clock and flags as completion, but does not read the note again, so
    // the fields stay as they are.
    case TranscriptionJobStatus::failed:
        stopElapsedTimer();
        processingClock_.invalidate();
        deps_.controller->resetProcessingState();
        sayError(l10n().transcriptionError(localizeTranscriptionError(l10n(), status.error)));
        break;
    case TranscriptionJobStatus::queued:
    case TranscriptionJobStatus::assigning:
    case TranscriptionJobStatus::cancelled:
        break;
    }
}

void NoteDetailPageController::toggleReadAloud() { toggleReadAloudAsync(); }

// One button for start and stop: while something is being spoken it only stops. When both a
// transcript and a summary exist, the page asks the user which to read; when just one exists, it
// is read at once.
QCoro::Task<void> NoteDetailPageController::toggleReadAloudAsync() {
    if (!deps_.tts) co_return;
    if (speaking_) {
        auto stopping = deps_.tts->stopSpeaking();
        co_await stopping;
        co_return;
    }
    const LifeToken alive = guard_.token();
    auto deciding = deps_.tts->getProvider();
    co_await deciding;
    if (!alive) co_return;
    if (hasTranscript() && hasSummary()) {
        if (mounted_) emit readAloudChoiceRequested();
        co_return;
    }
    if (!hasTranscript() && !hasSummary()) {
        sayError(l10n().ttsNoContent());
        co_return;
    }
    auto reading = readAloudAsync(hasTranscript() ? QStringLiteral("transcript") : QStringLiteral("summary"));
    co_await reading;
    if (!alive) co_return;
}

void NoteDetailPageController::readAloud(const QString& which) { readAloudAsync(which); }

// Any value other than "transcript" selects the summary. The text is fetched before the first
// wait, so later edits do not change what is being read.
QCoro::Task<void> NoteDetailPageController::readAloudAsync(QString which) {
    if (!mounted_ || !deps_.tts) co_return;
    const QString text = which == QLatin1String("transcript") ? transcript() : summary();
    if (text.isEmpty()) co_return;
    const LifeToken alive = guard_.token();
    ttsLoading_ = true;
    emit changed();
    auto speaking = deps_.tts->speakLong(text);
    // The failure is kept and thrown again at the end, so that the loading flag is cleared first
    // and the view does not stay in its loading state.
    std::exception_ptr failure;
    bool spoken = false;
    try {
        spoken = co_await speaking;
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive && mounted_) {
        ttsLoading_ = false;
        emit changed();
        // A stop or a newer request leaves no failure behind, and a shut-down service has
        // nobody to tell: only a reading that could not start is told.
        const auto& why = deps_.tts->lastFailure();
        if (!failure && !spoken && why && why->cause() != TtsFailureCause::closed) sayError(why->text(l10n()));
    }
    // Passed on to whoever awaits this task, such as toggleReadAloudAsync(), whether or not the
    // page is still there.
    if (failure) std::rethrow_exception(failure);
}

void NoteDetailPageController::stopReading() {
    if (deps_.tts) deps_.tts->stopSpeaking();
}

}  // namespace quillora
