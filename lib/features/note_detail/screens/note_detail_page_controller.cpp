// The note page's construction, its opening and closing, and what its parts share.
#include "features/note_detail/screens/note_detail_page_controller.h"

#include <QColor>
#include <QPointer>
#include <QFile>
#include <algorithm>
#include <QFileInfo>
#include <QUuid>

#include "core/database/app_database.h"
#include "core/database/file_system_exception.h"
#include "core/database/pseudo_view_ids.h"
#include "core/helpers/share_exception.h"
#include "core/helpers/share_utils.h"
#include "core/services/notes/note_detail_controller.h"
#include "core/services/settings/settings_service.h"
#include "core/services/transcription/transcription_queue.h"
#include "core/services/tts/tts_service.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "core/widgets/snackbar_queue.h"
#include "features/note_detail/screens/home_list_hooks.h"
#include "core/services/notes/locked_move_target.h"
#include "core/notes/text/note_detail_format.h"
#include "core/services/audio/audio_recorder_service.h"
#include "core/services/notes/notes_repository.h"
#include "core/services/audio/player_notifier.h"
#include "core/notes/repositories/projects_repository.h"
#include "features/notes/widgets/move_to_project_sheet_controller.h"
#include "l10n/l10n_delegate.h"
#include "l10n/l10n_scope.h"
#include "core/failure_texts/localize_transcription_error.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

// g++ 12 destroys the temporaries of a full expression that holds co_await twice: every
// coroutine here is started in a statement of its own and awaited in the next. After a
// wait, the guard's token `alive` tells whether this object still exists and `mounted_` whether its page
// is still shown; messages and field changes need both.


NoteDetailPageController::NoteDetailPageController(Dependencies dependencies, Route route, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)), route_(std::move(route)) {
    if (!deps_.now) deps_.now = [] { return QDateTime::currentDateTime(); };
    if (!deps_.l10n)
        deps_.l10n = [this] {
            // The language of the window that shows the page.
            if (L10nScope* scope = L10nScope::find(view_)) return scope->current();
            return lookupL10n(QStringLiteral("en"));
        };
    // The note's controller outlives the page: once the page is gone it falls back to English.
    deps_.controller->setTexts([alive = guard_.token(), page = this] {
        return alive ? page->l10n() : lookupL10n(QStringLiteral("en"));
    });
    elapsedTimer_.setInterval(1000);
    quickTimer_.setInterval(1000);
    connect(&elapsedTimer_, &QTimer::timeout, this, [this] {
        if (!mounted_) {
            Logger::print(QStringLiteral("[TIMER] Timer tick but NOT mounted - skipping"));
            return;
        }
        Logger::print(QStringLiteral("[TIMER] Timer tick - incrementing elapsed"));
        deps_.controller->incrementTranscribeElapsed();
    });
    connect(&quickTimer_, &QTimer::timeout, this, [this] {
        if (mounted_) deps_.controller->setQuickRecordingDuration(state().quickRecordingDuration + std::chrono::seconds(1));
    });
    connect(deps_.controller, &NoteDetailController::stateChanged, this, &NoteDetailPageController::changed);
    if (deps_.player) connect(deps_.player, &PlayerNotifier::stateChanged, this, &NoteDetailPageController::playerChanged);
    // The editors start from the note as the controller knows it (the last page's view
    // of it when the note was opened before).
    refillFields(true, true, true);
    if (!shownNote()) {
        // Opened before the note was read: the editors take it when it arrives, each one
        // the user has not typed into yet.
        waitingForNote_ = connect(deps_.controller, &NoteDetailController::stateChanged, this, [this] {
            if (!shownNote()) return;
            disconnect(waitingForNote_);
            refillFields(titleField_.isEmpty(), transcriptField_.isEmpty(), summaryField_.isEmpty());
        });
    }
}

NoteDetailPageController::~NoteDetailPageController() {
    guard_.end();
    if (mounted_) close();
}

const NoteDetailState& NoteDetailPageController::state() const { return deps_.controller->state(); }

std::optional<VoiceNote> NoteDetailPageController::shownNote() const { return state().note; }

void NoteDetailPageController::say(const QString& text, const QString& kind, const QString& action) {
    if (!mounted_) return;
    emit message(text, kind, action);
    if (!deps_.snackbars) return;
    SnackbarQueue::Message shown{text, kind};
    // A completed task offers its undo for three seconds; every other message keeps the
    // bar's usual time, long enough to read a localized failure.
    if (kind == QLatin1String("success")) shown.durationMs = 3000;
    if (!action.isEmpty()) {
        // The one message with an action: completing a task offers to reopen it.
        shown.actionText = action;
        QPointer<NoteDetailController> controller(deps_.controller);
        shown.action = [controller] {
            if (controller) controller->uncompleteTask();
        };
    }
    deps_.snackbars->show(std::move(shown));
}

QString NoteDetailPageController::language() const {
    const auto note = shownNote();
    return note && note->transcriptionLanguage && !note->transcriptionLanguage->isEmpty()
               ? *note->transcriptionLanguage
               : QStringLiteral("sk");
}

void NoteDetailPageController::refillFields(bool title, bool transcript, bool summary) {
    const auto note = shownNote();
    if (title) titleField_ = note ? note->title.value_or(QString()) : QString();
    if (transcript) transcriptField_ = note ? note->transcript.value_or(QString()) : QString();
    if (summary) summaryField_ = note ? note->summary.value_or(QString()) : QString();
    emit fieldsChanged();
}

void NoteDetailPageController::setTitleField(const QString& text) {
    if (text == titleField_) return;
    titleField_ = text;
    emit fieldsChanged();
}

void NoteDetailPageController::setTranscriptField(const QString& text) {
    if (text == transcriptField_) return;
    transcriptField_ = text;
    emit fieldsChanged();
}

void NoteDetailPageController::setSummaryField(const QString& text) {
    if (text == summaryField_) return;
    summaryField_ = text;
    emit fieldsChanged();
}

QCoro::Task<std::optional<VoiceNote>> NoteDetailPageController::readNote() {
    const LifeToken alive = guard_.token();
    auto reading = deps_.notes->getNoteById(route_.noteId);
    std::optional<VoiceNote> note = co_await reading;
    if (!alive) co_return std::nullopt;
    if (note) note = readableNote(*deps_.vault, *note);
    co_return note;
}

// ---------------------------------------------------------------------------------------
// Opening and closing

void NoteDetailPageController::attachView(QObject* view) {
    view_ = view;
    emit changed();
}

void NoteDetailPageController::open() {
    if (opened_) return;
    opened_ = true;
    subscribe();
    loadLabels();
    if (deps_.player) {
        const auto note = shownNote();
        if (note && note->hasAudio()) deps_.player->preload(note->id, *note->audioPath);
    }
    initialCheck();
}

void NoteDetailPageController::subscribe() {
    if (deps_.tts) {
        connections_ << connect(deps_.tts, &TtsService::speakingStream, this, [this](bool speaking) {
            if (!mounted_) return;
            speaking_ = speaking;
            emit changed();
        });
    }
    if (deps_.recorder) {
        deps_.recorder->recordingStoppedCallback = [alive = guard_.token(), self = this](std::optional<QString> path,
                                                                                         int seconds) {
            if (!alive || !self->mounted_ || !self->state().isQuickRecording) return;
            self->quickTimer_.stop();
            self->deps_.controller->setQuickRecording(false);
            self->deps_.controller->setQuickRecordingDuration(std::chrono::seconds(0));
            self->handleStoppedRecording(path, std::chrono::seconds(seconds));
        };
    }
    if (deps_.queue) {
        connections_ << connect(deps_.queue, &TranscriptionQueue::statusStream, this,
                                [this](const TranscriptionStatus& status) {
                                    if (mounted_ && status.noteId == route_.noteId) handleStatus(status);
                                });
    }
}

QCoro::Task<void> NoteDetailPageController::loadLabels() {
    const LifeToken alive = guard_.token();
    try {
        auto readingModel = deps_.settings->getWhisperLocalModel();
        const QString model = co_await readingModel;
        if (!alive || !mounted_) co_return;
        localModelLabel_ = model;
        auto readingProvider = deps_.settings->getTranscriptionProvider();
        const TranscriptionProvider provider = co_await readingProvider;
        if (!alive) co_return;
        auto readingElevenLabs = deps_.settings->getElevenLabsModel();
        const QString elevenLabsModel = co_await readingElevenLabs;
        if (!alive || !mounted_) co_return;
        speakersSupported_ =
            provider == TranscriptionProvider::elevenlabs && elevenLabsModel == QLatin1String("scribe_v2");
        emit changed();
    } catch (...) {
        Logger::print(QStringLiteral("[NoteDetail] Failed to load transcription model labels: ") +
                      exceptionText(std::current_exception()));
    }
}

QCoro::Task<void> NoteDetailPageController::initialCheck() {
    const LifeToken alive = guard_.token();
    const bool processing = deps_.queue && deps_.queue->isNoteProcessing(route_.noteId);
    const bool waiting = deps_.queue && deps_.queue->isNoteInQueue(route_.noteId);
    if (processing || waiting) {
        deps_.controller->setTranscribing(true);
        if (processing) processingClock_.start();
        startElapsedTimer(processing ? l10n().transcribing() : l10n().waitingInQueue(), false);
        co_return;
    }
    if (state().isTranscribing) {
        // Left over from an earlier visit whose job ended while no page listened.
        stopElapsedTimer();
        deps_.controller->resetProcessingState();
    }
    auto reading = readNote();
    const std::optional<VoiceNote> note = co_await reading;
    if (!alive || !mounted_ || !note) co_return;
    deps_.controller->updateNote(*note);
    auto reloading = deps_.controller->reloadTags();
    co_await reloading;
    if (!alive || !mounted_) co_return;
    refillFields(true, true, true);
}

void NoteDetailPageController::close() {
    if (!mounted_) return;
    // Open edits and a running recording are settled first, while the page still counts
    // as shown for the work they start; their messages are dropped.
    pendingSaves_.push_back(saveOpenEdits());
    if (state().isQuickRecording) pendingSaves_.push_back(stopQuickRecording());
    mounted_ = false;
    for (const auto& connection : connections_) disconnect(connection);
    connections_.clear();
    if (deps_.recorder) deps_.recorder->recordingStoppedCallback = nullptr;
    elapsedTimer_.stop();
    quickTimer_.stop();
}

QCoro::Task<void> NoteDetailPageController::closeAsync() {
    close();
    std::vector<QCoro::Task<void>> saves = std::move(pendingSaves_);
    pendingSaves_.clear();
    for (auto& save : saves) co_await save;
}

QCoro::Task<void> NoteDetailPageController::saveOpenEdits() {
    // The controller outlives the page, so these saves finish after it has gone.
    NoteDetailController* controller = deps_.controller;
    const NoteDetailState current = state();
    const QString title = titleField_, transcript = transcriptField_, summary = summaryField_;
    if (current.isEditing && !title.trimmed().isEmpty()) {
        auto saving = controller->saveTitle(title);
        co_await saving;
    }
    if (current.isEditingTranscript) {
        auto saving = controller->saveTranscript(transcript);
        co_await saving;
    }
    if (current.isEditingSummary) {
        auto saving = controller->saveSummary(summary);
        co_await saving;
    }
}

void NoteDetailPageController::back() {
    if (!mounted_) return;
    emit closeRequested(true);
}

}  // namespace quillora
