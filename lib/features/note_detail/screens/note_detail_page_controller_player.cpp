// The note page's player of its recording, and the quick recording into the note.
#include "features/note_detail/screens/note_detail_page_controller.h"

#include <QFileInfo>
#include <QUuid>
#include <algorithm>

#include "core/helpers/share_exception.h"
#include "core/helpers/share_utils.h"
#include "core/services/notes/note_detail_controller.h"
#include "core/services/transcription/transcription_queue.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "features/note_detail/screens/home_list_hooks.h"
#include "core/services/audio/audio_recorder_service.h"
#include "core/services/notes/notes_repository.h"
#include "core/services/audio/player_notifier.h"
#include "core/failure_texts/recorder_failure_text.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

// ---------------------------------------------------------------------------------------
// Player and quick recording

void NoteDetailPageController::togglePlayback() {
    const auto note = shownNote();
    // The note id goes along with the path, so the player is told which note the recording belongs
    // to.
    if (deps_.player && note && note->hasAudio()) deps_.player->toggle(note->id, *note->audioPath);
}

void NoteDetailPageController::seek(qint64 positionMs) {
    if (!deps_.player) return;
    // The player is asked only for positions inside the recording.
    deps_.player->seekTo(std::clamp<qint64>(positionMs, 0, sliderMaximum()));
}

// The sum may leave the recording, and seek brings it back: at 4000 ms a skip of -10000 gives
// -6000, which is clamped to 0. A skip past the end stops at sliderMaximum().
void NoteDetailPageController::skip(qint64 deltaMs) { seek(sliderValue() + deltaMs); }

void NoteDetailPageController::shareAudio() {
    const auto note = shownNote();
    if (!note) return;
    // The lambda captures nothing and gets everything as parameters, which are copied into the
    // coroutine frame. Captures would live in the temporary lambda object, which is gone after
    // this statement while the coroutine is still waiting. For the same reason self is used only
    // behind a test of alive.
    [](LifeToken alive, NoteDetailPageController* self, VoiceNote note) -> QCoro::Task<void> {
        try {
            auto sharing = ShareUtils::shareNoteAudio(note);
            const QStringList saved = co_await sharing;
            if (alive && !saved.isEmpty()) self->say(self->l10n().fileSavedTo(saved.join(QStringLiteral(", "))));
        } catch (const ShareException& e) {
            if (alive) self->sayError(e.text(self->l10n()));
        } catch (...) {
            if (alive) self->sayError(self->l10n().error(loggedErrorText(self->l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Audio sharing"))));
        }
    }(guard_.token(), this, *note);
}

void NoteDetailPageController::toggleQuickRecording() { toggleQuickRecordingAsync(); }

QCoro::Task<void> NoteDetailPageController::toggleQuickRecordingAsync() {
    if (!deps_.recorder) co_return;
    // The same action starts and stops: while a quick recording runs, a second call ends it and
    // saves the result.
    if (state().isQuickRecording) {
        auto stopping = stopQuickRecording();
        co_await stopping;
        co_return;
    }
    const LifeToken alive = guard_.token();
    // Playback is silenced first so that it does not run into the new recording. A failure to stop
    // it is only logged, and the recording starts all the same.
    if (deps_.player && deps_.player->isPlaying()) {
        try {
            auto stopping = deps_.player->stop();
            co_await stopping;
            if (!alive) co_return;
        } catch (...) {
            Logger::print(QStringLiteral("[NoteDetail] Failed to stop audio before quick recording: ") +
                          exceptionText(std::current_exception()));
        }
        if (!alive) co_return;
    }
    std::optional<QString> path;
    try {
        auto starting = deps_.recorder->startRecording(std::nullopt, false);
        path = co_await starting;
        if (!alive) co_return;
    } catch (...) {
        if (alive) sayError(l10n().error(loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Quick recording start"))));
        co_return;
    }
    if (!alive) co_return;
    // The recorder can fail without throwing, by giving no path. Its last failure then selects the
    // text, with a denied permission assumed if it recorded none.
    if (!path) {
        sayError(recorderFailureText(l10n(), deps_.recorder->lastFailure.value_or(RecorderFailure::permissionDenied)));
        co_return;
    }
    if (!mounted_) {
        // The page went while the microphone opened: the recording is kept, not left running.
        pendingSaves_.push_back(stopQuickRecording());
        co_return;
    }
    // The flag is set only after the recorder has really started, since it makes the next toggle
    // take the stopping branch. The count is set to zero before the timer begins to run.
    deps_.controller->setQuickRecording(true);
    deps_.controller->setQuickRecordingDuration(std::chrono::seconds(0));
    quickTimer_.start();
}

QCoro::Task<void> NoteDetailPageController::stopQuickRecording() {
    // The counted time must be read before the state is reset below, or the saved note would get a
    // length of zero.
    const std::chrono::seconds counted = state().quickRecordingDuration;
    quickTimer_.stop();
    deps_.controller->setQuickRecording(false);
    deps_.controller->setQuickRecordingDuration(std::chrono::seconds(0));
    // From here on nothing depends on the page: a recording stopped because the page
    // closed is still saved and queued.
    auto finishing = finishRecording(recorderPart(), guard_.token(), this, std::nullopt, counted);
    co_await finishing;
}

QCoro::Task<void> NoteDetailPageController::handleStoppedRecording(std::optional<QString> path,
                                                                   std::chrono::seconds duration) {
    // A path that is set tells finishRecording that the recorder has already stopped.
    // stopQuickRecording passes none, and finishRecording then stops the recorder itself to obtain
    // it.
    auto finishing = finishRecording(recorderPart(), guard_.token(), this, path, duration);
    co_await finishing;
}

// Collects what the saving needs while the page still exists, so finishRecording does not have to
// read deps_ later. The time is the moment of this call, not the start of the recording. Without a
// shown note the new one gets no project.
NoteDetailPageController::RecordingPart NoteDetailPageController::recorderPart() const {
    const auto shown = shownNote();
    return RecordingPart{deps_.recorder, deps_.notes, deps_.home, deps_.now(), shown ? shown->projectId : std::nullopt};
}

// A dead token does not end this task before the note is saved and offered for transcription; it
// only suppresses the messages. The page pointer may therefore be used solely behind a test of
// alive, and all other data has to come from part.
QCoro::Task<void> NoteDetailPageController::finishRecording(RecordingPart part, LifeToken alive,
                                                            NoteDetailPageController* page,
                                                            std::optional<QString> path, std::chrono::seconds duration) {
    if (!path) {
        try {
            auto stopping = part.recorder->stopRecording();
            path = co_await stopping;
        } catch (...) {
            Logger::print(QStringLiteral("[NoteDetail] Quick recording failed to stop: ") +
                          exceptionText(std::current_exception()));
            co_return;
        }
    }
    // No path, or a path without a regular file behind it, ends here, so no note is created that
    // points at a missing recording.
    if (!path || !QFileInfo(*path).isFile()) co_return;
    VoiceNote note;
    // The recording becomes a note of its own with a fresh id, in the same project as the shown
    // note, which is itself left unchanged.
    note.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    note.audioPath = path;
    // The counter runs in whole seconds and the note stores milliseconds, so 75 seconds become
    // 75000.
    note.duration = std::chrono::duration_cast<std::chrono::milliseconds>(duration);
    note.createdAt = part.now;
    note.syncStatus = QStringLiteral("local_only");
    note.projectId = part.projectId;
    try {
        auto saving = part.notes->saveNote(note);
        co_await saving;
    } catch (...) {
        if (alive) page->sayError(page->l10n().errorSaving(loggedErrorText(page->l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Saving the quick recording"))));
        co_return;
    }
    if (alive) page->say(page->l10n().savedWithDuration(note.durationString()));
    // The note is already saved at this point. Without the home hooks only the automatic
    // transcription is skipped.
    if (!part.home) co_return;
    auto queuing = part.home->autoTranscribeIfEnabled(note);
    const AutoTranscribeResult answer = co_await queuing;
    if (!alive) co_return;
    // Only a missing key and a missing engine are reported; any other answer stays quiet, as the
    // saved message has already been shown.
    if (answer == AutoTranscribeResult::noApiKey) page->sayError(page->l10n().autoTranscribeMissingKey());
    if (answer == AutoTranscribeResult::noEngine)
        page->say(page->l10n().savedWithoutTranscription(), QStringLiteral("warning"));
}

}  // namespace quillora
