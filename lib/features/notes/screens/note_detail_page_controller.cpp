/*
 * Drives the page of one note: it holds the editor texts and timers, turns the controller's state
 * into values for the view, and runs the user's actions as coroutines that answer through signals.
 * The note and its progress flags live in NoteDetailController, which outlives the page; queue
 * statuses reach it through handleStatus, and its stateChanged signal is passed on as changed.
 * open() subscribes and loads, while close() starts saving open edits and a running recording
 * before it marks the page as gone. A stopped recording ends in finishRecording, which can
 * complete without the page.
 */
#include "features/notes/screens/note_detail_page_controller.h"

#include <QColor>
#include <QFile>
#include <algorithm>
#include <QFileInfo>
#include <QUuid>

#include "core/database/app_database.h"
#include "core/helpers/share_exception.h"
#include "core/helpers/share_utils.h"
#include "core/providers/note_detail_controller.h"
#include "core/services/settings/settings_service.h"
#include "core/services/transcription/transcription_queue.h"
#include "core/services/tts/tts_service.h"
#include "core/utils/logger.h"
#include "features/notes/screens/home_list_hooks.h"
#include "features/notes/screens/note_detail_format.h"
#include "features/notes/services/audio_recorder_service.h"
#include "features/notes/services/notes_repository.h"
#include "features/notes/services/player_notifier.h"
#include "features/notes/services/projects_repository.h"
#include "l10n/l10n_delegate.h"
#include "l10n/l10n_scope.h"
#include "l10n/localize_transcription_error.h"

namespace quillora {

// g++ 12 destroys the temporaries of a full expression that holds co_await twice: every
// coroutine here is started in a statement of its own and awaited in the next. After a
// wait, `alive` tells whether this object still exists and `mounted_` whether its page
// is still shown; messages and field changes need both.

namespace {

// Rethrows the error to learn its type, since an exception_ptr can't be inspected directly.
// Callers pass std::current_exception() from inside a catch block, so there is an error to
// rethrow; a null pointer must not be passed. Whatever doesn't derive from std::exception carries
// no text and becomes "unknown error".
QString textOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace

// The clock and the language lookup are filled in only when the caller gave none, so both can be
// replaced from outside. deps_.controller must be set, because its state is read here already,
// while the player may be null. The timers are only configured; the queue, the recorder and speech
// are not listened to before open().
NoteDetailPageController::NoteDetailPageController(Dependencies dependencies, Route route, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)), route_(std::move(route)) {
    if (!deps_.now) deps_.now = [] { return QDateTime::currentDateTime(); };
    if (!deps_.l10n)
        deps_.l10n = [this] {
            // The language of the window that shows the page.
            if (L10nScope* scope = L10nScope::find(view_)) return scope->current();
            // English is used when no language scope is found for the view.
            return lookupL10n(QStringLiteral("en"));
        };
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
    // The count kept here is more than display: stopQuickRecording reads it as the duration of the
    // recording, so a tick adds exactly the one second of the timer's interval.
    connect(&quickTimer_, &QTimer::timeout, this, [this] {
        if (mounted_) deps_.controller->setQuickRecordingDuration(state().quickRecordingDuration + std::chrono::seconds(1));
    });
    // These two connections aren't kept in connections_, so close() leaves them in place and they
    // end with the object.
    connect(deps_.controller, &NoteDetailController::stateChanged, this, &NoteDetailPageController::changed);
    if (deps_.player) connect(deps_.player, &PlayerNotifier::stateChanged, this, &NoteDetailPageController::playerChanged);
    // The editors start from the note as the controller knows it (the last page's view
    // of it when the note was opened before).
    refillFields(true, true, true);
}

NoteDetailPageController::~NoteDetailPageController() {
    *alive_ = false;
    if (mounted_) close();
}

const NoteDetailState& NoteDetailPageController::state() const { return deps_.controller->state(); }

std::optional<VoiceNote> NoteDetailPageController::shownNote() const { return state().note; }

void NoteDetailPageController::say(const QString& text, const QString& kind, const QString& action) {
    if (mounted_) emit message(text, kind, action);
}

// Falls back to "sk" when there is no note, or when the note has no language or an empty one.
QString NoteDetailPageController::language() const {
    const auto note = shownNote();
    return note && note->transcriptionLanguage && !note->transcriptionLanguage->isEmpty()
               ? *note->transcriptionLanguage
               : QStringLiteral("sk");
}

// Overwrites the chosen editor texts with the note's own, dropping what was typed in them, so
// callers pick just the fields that a step has changed. For example, a new summary refills with
// (false, false, true) and leaves the title and transcript editors alone. A missing note or value
// gives an empty text.
void NoteDetailPageController::refillFields(bool title, bool transcript, bool summary) {
    const auto note = shownNote();
    if (title) titleField_ = note ? note->title.value_or(QString()) : QString();
    if (transcript) transcriptField_ = note ? note->transcript.value_or(QString()) : QString();
    if (summary) summaryField_ = note ? note->summary.value_or(QString()) : QString();
    emit fieldsChanged();
}

// An unchanged text sends no signal. An editor that writes back what it has just been given
// therefore doesn't set off another round of updates. The two setters below follow the same rule.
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

// Reads the stored note and passes it through readableNote with the vault, so callers get a form
// they can show. An empty answer can mean that the note wasn't found or that this object went
// during the read; callers must therefore test their own alive flag before they touch a member.
QCoro::Task<std::optional<VoiceNote>> NoteDetailPageController::readNote() {
    auto alive = alive_;
    auto reading = deps_.notes->getNoteById(route_.noteId);
    std::optional<VoiceNote> note = co_await reading;
    if (!*alive) co_return std::nullopt;
    if (note) note = readableNote(*deps_.vault, *note);
    co_return note;
}

// ---------------------------------------------------------------------------------------
// Opening and closing

void NoteDetailPageController::attachView(QObject* view) {
    // The default language lookup searches from this view, so texts may differ once it is set; the
    // signal makes the view read them again.
    view_ = view;
    emit changed();
}

// Works once; later calls return at the flag. Subscribing comes before initialCheck so that a
// status sent while the first read is waiting is still heard. The two loading coroutines aren't
// awaited: they run up to their first wait and finish later by themselves.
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
        // The recorder holds a plain callback, which Qt doesn't remove when this object is
        // destroyed as it does with a connection. The QPointer turns null in that case, and the
        // callback then does nothing.
        QPointer<NoteDetailPageController> self(this);
        deps_.recorder->recordingStoppedCallback = [self](std::optional<QString> path, int seconds) {
            // Handles a stop that this page didn't ask for. stopQuickRecording clears the
            // recording flag before it stops the recorder, so its own stop is turned away here and
            // the recording isn't saved twice.
            if (!self || !self->mounted_ || !self->state().isQuickRecording) return;
            self->quickTimer_.stop();
            self->deps_.controller->setQuickRecording(false);
            self->deps_.controller->setQuickRecordingDuration(std::chrono::seconds(0));
            self->handleStoppedRecording(path, std::chrono::seconds(seconds));
        };
    }
    if (deps_.queue) {
        connections_ << connect(deps_.queue, &TranscriptionQueue::statusStream, this,
                                [this](const TranscriptionStatus& status) {
                                    // The stream can carry statuses of other notes, so they are
                                    // filtered by the id in the route and not by the note in the
                                    // state, which may not be loaded yet.
                                    if (mounted_ && status.noteId == route_.noteId) handleStatus(status);
                                });
    }
}

QCoro::Task<void> NoteDetailPageController::loadLabels() {
    auto alive = alive_;
    try {
        auto readingModel = deps_.settings->getWhisperLocalModel();
        const QString model = co_await readingModel;
        if (!*alive || !mounted_) co_return;
        localModelLabel_ = model;
        auto readingProvider = deps_.settings->getTranscriptionProvider();
        const TranscriptionProvider provider = co_await readingProvider;
        if (!*alive) co_return;
        auto readingElevenLabs = deps_.settings->getElevenLabsModel();
        const QString elevenLabsModel = co_await readingElevenLabs;
        if (!*alive || !mounted_) co_return;
        // Speaker separation is offered just for the pair of provider elevenlabs and model
        // "scribe_v2"; the same model name stored while another provider is selected gives false.
        // If a read fails, the values set so far stay and the failure is logged.
        speakersSupported_ =
            provider == TranscriptionProvider::elevenlabs && elevenLabsModel == QLatin1String("scribe_v2");
        emit changed();
    } catch (...) {
        Logger::print(QStringLiteral("[NoteDetail] Failed to load transcription model labels: ") +
                      textOf(std::current_exception()));
    }
}

// Brings the page in line with the queue when it opens. A running or waiting job puts the page
// into its progress state and the note isn't read here, because handleStatus reads it when results
// arrive. Otherwise the stored note replaces the controller's copy, its tags are reloaded and the
// editors are filled last, from the fresh note.
QCoro::Task<void> NoteDetailPageController::initialCheck() {
    auto alive = alive_;
    const bool processing = deps_.queue && deps_.queue->isNoteProcessing(route_.noteId);
    const bool waiting = deps_.queue && deps_.queue->isNoteInQueue(route_.noteId);
    if (processing || waiting) {
        deps_.controller->setTranscribing(true);
        if (processing) processingClock_.start();
        // Passing false keeps the elapsed time already in the controller, so a page opened again
        // during a job goes on counting instead of starting from zero.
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
    // A note that wasn't found leaves the controller and the editors as they were.
    if (!*alive || !mounted_ || !note) co_return;
    deps_.controller->updateNote(*note);
    auto reloading = deps_.controller->reloadTags();
    co_await reloading;
    if (!*alive || !mounted_) co_return;
    refillFields(true, true, true);
}

// Safe to call twice, as the second call returns at mounted_; the destructor relies on this after
// an explicit close. The coroutines started below run at once up to their first wait, so they read
// the state and the editor texts before mounted_ turns false.
void NoteDetailPageController::close() {
    if (!mounted_) return;
    // Open edits and a running recording are settled first, while the page still counts
    // as shown for the work they start; their messages are dropped.
    pendingSaves_.push_back(saveOpenEdits());
    if (state().isQuickRecording) pendingSaves_.push_back(stopQuickRecording());
    mounted_ = false;
    for (const auto& connection : connections_) disconnect(connection);
    connections_.clear();
    // The recorder has a single callback slot; it is emptied so that a later stop doesn't reach a
    // closed page.
    if (deps_.recorder) deps_.recorder->recordingStoppedCallback = nullptr;
    elapsedTimer_.stop();
    quickTimer_.stop();
}

QCoro::Task<void> NoteDetailPageController::closeAsync() {
    close();
    // The tasks are moved into a local list before the first wait. The loop then touches no
    // member, so it can go on when the object is destroyed meanwhile, and a second call doesn't
    // wait for the same tasks again.
    std::vector<QCoro::Task<void>> saves = std::move(pendingSaves_);
    pendingSaves_.clear();
    for (auto& save : saves) co_await save;
}

QCoro::Task<void> NoteDetailPageController::saveOpenEdits() {
    // The controller outlives the page, so these saves finish after it has gone.
    NoteDetailController* controller = deps_.controller;
    // State and texts are copied before the first wait. Saving the title may change the
    // controller's state, and the object itself may be gone by then, yet the later checks must
    // still see which editors were open at the close.
    const NoteDetailState current = state();
    const QString title = titleField_, transcript = transcriptField_, summary = summaryField_;
    // A blank title isn't saved, so the note keeps its former one. Transcript and summary have no
    // such test: emptying them is a valid edit and is stored.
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
    // True marks leaving by the back action; the closes that follow archiving, restoring, deleting
    // or a failed walk send false.
    emit closeRequested(true);
}

// ---------------------------------------------------------------------------------------
// What the sections show

bool NoteDetailPageController::hasNote() const { return shownNote().has_value(); }

// An untitled note is named after its local creation time. The hour isn't padded but the minute
// is: a note from five past nine in the morning gets "9:05" in its title text. An empty stored
// title counts as none.
QString NoteDetailPageController::displayTitle() const {
    const auto note = shownNote();
    if (!note) return QString();
    if (note->title && !note->title->isEmpty()) return *note->title;
    const QTime time = note->createdAt.toLocalTime().time();
    return l10n().voiceNoteTitle(
        QStringLiteral("%1:%2").arg(time.hour()).arg(time.minute(), 2, 10, QLatin1Char('0')));
}

QString NoteDetailPageController::transcript() const {
    const auto note = shownNote();
    return note ? note->transcript.value_or(QString()) : QString();
}

QString NoteDetailPageController::summary() const {
    const auto note = shownNote();
    return note ? note->summary.value_or(QString()) : QString();
}

bool NoteDetailPageController::hasTranscript() const { return !transcript().isEmpty(); }
bool NoteDetailPageController::hasSummary() const { return !summary().isEmpty(); }
bool NoteDetailPageController::isTranscribed() const { return hasNote() && shownNote()->isTranscribed; }
bool NoteDetailPageController::isTrashed() const { return hasNote() && shownNote()->trashedAt.has_value(); }
bool NoteDetailPageController::hasAudioPath() const { return hasNote() && shownNote()->hasAudio(); }
bool NoteDetailPageController::keepAudioForever() const { return hasNote() && shownNote()->keepAudioForever; }

// Asks the disk at the time of the call, unlike hasAudioPath, which looks just at the note. A note
// can keep its path after the file was deleted, so actions that need the sound itself test this
// one.
bool NoteDetailPageController::hasAudioFile() const {
    const auto note = shownNote();
    return note && note->hasAudio() && QFileInfo(*note->audioPath).isFile();
}

bool NoteDetailPageController::audioFileExists() const { return hasAudioFile(); }

QString NoteDetailPageController::recordingTimeText() const {
    return hasNote() ? NoteDetailFormat::recordingTime(shownNote()->createdAt) : QString();
}

QString NoteDetailPageController::durationText() const { return hasNote() ? shownNote()->durationString() : QString(); }

QString NoteDetailPageController::fileSizeText() const {
    return hasNote() ? NoteDetailFormat::fileSizeOf(shownNote()->audioPath).value_or(QString()) : QString();
}

// Describes the chip as a map whose "kind" is project, inbox or none. The trash and scratchpad
// projects show a translated name in place of the stored one. The colour is written with its alpha
// first, so 0xFF336699 becomes "#ff336699".
QVariantMap NoteDetailPageController::projectChip() const {
    const auto note = shownNote();
    const auto& project = state().project;
    if (project) {
        QString name = project->name;
        if (project->isTrash())
            name = l10n().trash();
        else if (project->isScratchpad())
            name = l10n().scratchpadProjectName();
        return {{"kind", "project"}, {"icon", project->icon}, {"name", name}, {"color", QColor::fromRgba(project->colorValue()).name(QColor::HexArgb)}};
    }
    // A note that has a project id while the project itself isn't loaded falls through to "none";
    // it would be wrong to show it as belonging to no project.
    if (note && !note->projectId)
        return {{"kind", "inbox"}, {"icon", QStringLiteral("📥")}, {"name", l10n().noProjectLabel()}};
    return {{"kind", "none"}};
}

QString NoteDetailPageController::transcriptFooter() const {
    const auto note = shownNote();
    if (!note) return QString();
    return NoteDetailFormat::transcriptFooter(note->transcriptionProvider, localModelLabel_, QStringLiteral("whisper-1"),
                                              note->transcriptionLanguage);
}

bool NoteDetailPageController::summaryFirst() const { return state().summaryFirst; }
bool NoteDetailPageController::isEditing() const { return state().isEditing; }
bool NoteDetailPageController::isEditingTranscript() const { return state().isEditingTranscript; }
bool NoteDetailPageController::isEditingSummary() const { return state().isEditingSummary; }
bool NoteDetailPageController::isTranscribing() const { return state().isTranscribing; }
// A general "transcribing" text stands in until a step has set its own label.
QString NoteDetailPageController::progressLabel() const {
    return state().transcribeStatus.isEmpty() ? l10n().transcribing() : state().transcribeStatus;
}
QString NoteDetailPageController::elapsedText() const { return NoteDetailFormat::elapsed(state().transcribeElapsed); }
bool NoteDetailPageController::isSummarizing() const { return state().isSummarizing; }
bool NoteDetailPageController::isGeneratingTags() const { return state().isGeneratingTags; }
bool NoteDetailPageController::isRewriting() const { return state().isRewriting; }
// One running step out of the four is enough to mark the title as busy.
bool NoteDetailPageController::titleBusy() const {
    const auto& s = state();
    return s.isRewriting || s.isTranscribing || s.isSummarizing || s.isGeneratingTags;
}
bool NoteDetailPageController::isQuickRecording() const { return state().isQuickRecording; }
QString NoteDetailPageController::quickRecordingText() const {
    return NoteDetailFormat::elapsed(state().quickRecordingDuration);
}

QVariantList NoteDetailPageController::tags() const {
    QVariantList out;
    for (const TagModel& tag : state().tags)
        out << QVariantMap{{"id", tag.id}, {"name", tag.name}, {"color", QColor::fromRgba(tag.colorValue()).name(QColor::HexArgb)}};
    return out;
}

bool NoteDetailPageController::hasTask() const { return state().task.has_value(); }

// Takes the present time as an argument, so the result depends on its inputs alone. Today and
// overdue have kinds of their own for the view to tell apart; tomorrow and later both count as
// normal, and a later date is shown as a day in local time.
QVariantMap NoteDetailPageController::dueLabel(const QDateTime& due, const QDateTime& now, const L10n& l10n) {
    switch (NoteDetailFormat::dueKind(due, now)) {
    case NoteDetailFormat::DueKind::today:
        return {{"text", l10n.today()}, {"kind", "today"}};
    case NoteDetailFormat::DueKind::tomorrow:
        return {{"text", l10n.tomorrow()}, {"kind", "normal"}};
    case NoteDetailFormat::DueKind::overdue:
        return {{"text", l10n.overdue()}, {"kind", "overdue"}};
    case NoteDetailFormat::DueKind::later:
        break;
    }
    return {{"text", NoteDetailFormat::day(due.toLocalTime().date())}, {"kind", "normal"}};
}

QVariantMap NoteDetailPageController::task() const {
    const auto& task = state().task;
    if (!task) return {};
    QVariantMap out{{"id", task->id},
                    {"title", task->title},
                    {"notes", task->notes.value_or(QString())},
                    {"completed", task->isCompleted}};
    // The "due" key exists only for a task with a due date, so the view has to test for it.
    // Without a task the whole map is empty.
    if (task->dueDate) out.insert(QStringLiteral("due"), dueLabel(*task->dueDate, deps_.now(), l10n()));
    return out;
}

// The player also serves other notes, so playing counts only when its current id is the one in the
// route.
bool NoteDetailPageController::isPlaying() const {
    return deps_.player && deps_.player->currentlyPlayingIdText() == route_.noteId && deps_.player->isPlaying();
}

namespace {
bool isCurrent(const PlayerNotifier* player, const QString& noteId) {
    return player && player->currentlyPlayingIdText() == noteId;
}
}  // namespace

// Uses the length stored with the note until the player has this note loaded and knows a real
// length, which then wins. With 61000 ms stored and 60500 ms reported, 60500 goes on to the
// formatter; a report of 0 leaves 61000 in force.
qint64 NoteDetailPageController::sliderMaximum() const {
    std::chrono::milliseconds duration = hasNote() ? shownNote()->duration : std::chrono::milliseconds(0);
    if (isCurrent(deps_.player, route_.noteId) && deps_.player->durationMs() > 0)
        duration = std::chrono::milliseconds(deps_.player->durationMs());
    return NoteDetailFormat::sliderMaximum(duration);
}

// The position counts only while the player is on this note; otherwise the slider would follow the
// sound of another one. It rests at 0 until then.
qint64 NoteDetailPageController::sliderValue() const {
    const qint64 position = isCurrent(deps_.player, route_.noteId) ? deps_.player->positionMs() : 0;
    return NoteDetailFormat::sliderValue(std::chrono::milliseconds(position), std::chrono::milliseconds(sliderMaximum()));
}

QString NoteDetailPageController::positionText() const {
    return NoteDetailFormat::playerTime(std::chrono::milliseconds(sliderValue()));
}

// A slider maximum of 1 or less stands for an unknown or empty length and is shown as zero time.
QString NoteDetailPageController::playerDurationText() const {
    const qint64 max = sliderMaximum();
    return NoteDetailFormat::playerTime(std::chrono::milliseconds(max <= 1 ? 0 : max));
}

// ---------------------------------------------------------------------------------------
// Menu and walking

QVariantList NoteDetailPageController::menuEntries() {
    // Builds the menu in the order it is shown. The "value" strings are the keys that
    // chooseMenuEntry compares, so an entry added or renamed here needs the same change there.
    QVariantList entries;
    const auto note = shownNote();
    if (!note) return entries;
    const L10n t = l10n();
    auto entry = [](const QString& value, const QString& label, const QString& kind = QStringLiteral("normal")) {
        return QVariantMap{{"value", value}, {"label", label}, {"kind", kind}};
    };
    // A note in the trash offers just restoring and deleting for good. "delete" has the same value
    // as in the normal menu, since deleteNoteAsync decides from trashedAt which of the two
    // deletions is meant.
    if (note->trashedAt) {
        entries << entry("restore", t.restoreFromTrash()) << entry("delete", t.deletePermanently(), "error");
        return entries;
    }
    entries << entry("pin", note->isPinned ? t.unpin() : t.pin()) << entry("moveToProject", t.moveToProject())
            << entry("archive", note->isArchived ? t.unarchive() : t.archive()) << entry("export", t.export_());
    // Entries that would have nothing to work on are left out: a task is made from the transcript,
    // and deleting audio needs the file on disk.
    if (hasTranscript()) entries << entry("createTask", t.createTask());
    if (hasAudioFile()) entries << entry("deleteAudio", t.deleteAudio(), "warning");
    entries << entry("delete", t.moveToTrash(), "error");
    return entries;
}

// A value that matches none of the keys is ignored.
void NoteDetailPageController::chooseMenuEntry(const QString& value) {
    if (value == QLatin1String("pin")) togglePin();
    else if (value == QLatin1String("moveToProject")) openMoveSheet();
    else if (value == QLatin1String("archive")) toggleArchive();
    else if (value == QLatin1String("export")) emit exportSheetRequested();
    else if (value == QLatin1String("createTask")) createTask();
    else if (value == QLatin1String("deleteAudio")) deleteAudio();
    else if (value == QLatin1String("delete")) deleteNote();
    else if (value == QLatin1String("restore")) restore();
}

void NoteDetailPageController::walk(int direction) { walkAsync(direction); }

// Silences the player and the reading voice before the page changes to another note. The alive
// test between the two is needed because the speech service is reached through this object's
// deps_.
QCoro::Task<void> NoteDetailPageController::stopAudioBeforeWalk() {
    auto alive = alive_;
    if (deps_.player) {
        auto stopping = deps_.player->stop();
        co_await stopping;
        if (!*alive) co_return;
    }
    if (deps_.tts && deps_.tts->isSpeaking()) {
        auto stopping = deps_.tts->stopSpeaking();
        co_await stopping;
        if (!*alive) co_return;
    }
}

// Moves to a neighbour in the list the page was opened from; direction is added to the place in
// that list. The list is read from storage again, so notes added, moved or deleted since the page
// opened are taken into account.
QCoro::Task<void> NoteDetailPageController::walkAsync(int direction) {
    if (!mounted_) co_return;
    auto alive = alive_;
    auto stopping = stopAudioBeforeWalk();
    co_await stopping;
    if (!*alive) co_return;
    // The filter is a project id, except for three special cases: "__trash__", "__archive__", and
    // an empty text, which stands for the active notes.
    const QString filter = route_.projectFilter.value_or(QString());
    QList<VoiceNote> notes;
    try {
        if (filter == QLatin1String("__trash__")) {
            auto reading = deps_.notes->getTrashedNotes();
            notes = co_await reading;
            if (!*alive) co_return;
        } else if (filter == QLatin1String("__archive__")) {
            auto reading = deps_.notes->getArchivedNotes();
            notes = co_await reading;
            if (!*alive) co_return;
        } else if (filter.isEmpty()) {
            auto reading = deps_.notes->getActiveNotes();
            notes = co_await reading;
            if (!*alive) co_return;
        } else {
            auto reading = deps_.notes->getNotesByProject(filter);
            notes = co_await reading;
            if (!*alive) co_return;
        }
    } catch (...) {
        if (*alive) sayError(l10n().error(textOf(std::current_exception())));
        co_return;
    }
    if (!*alive || !mounted_) co_return;
    // An index still at -1 after the loop means the note has left this list, for example by being
    // moved to another project. It then has no neighbours, and the page asks to be closed.
    qsizetype index = -1;
    for (qsizetype i = 0; i < notes.size(); ++i)
        if (notes[i].id == route_.noteId) index = i;
    if (index < 0) {
        emit closeRequested(false);
        co_return;
    }
    // At either end the page stays where it is. With five notes and the last one shown, index 4
    // plus 1 gives 5, which is outside the list; the sound has been stopped by then all the same.
    const qsizetype target = index + direction;
    if (target < 0 || target >= notes.size()) co_return;
    QStringList ids;
    ids.reserve(notes.size());
    for (const VoiceNote& n : notes) ids << n.id;
    // The ids and the target index come from the same fresh read, so they match each other.
    emit replaceRequested(notes[target].id, ids, int(target), filter, direction);
}

// ---------------------------------------------------------------------------------------
// Actions on the note

void NoteDetailPageController::togglePin() { togglePinAsync(); }

QCoro::Task<void> NoteDetailPageController::togglePinAsync() {
    auto alive = alive_;
    if (!hasNote()) co_return;
    // Read before the wait: afterwards the controller's note may already hold the new value, and
    // the message would name the wrong action.
    const bool wasPinned = shownNote()->isPinned;
    auto toggling = deps_.controller->togglePin();
    const bool ok = co_await toggling;
    if (!*alive) co_return;
    if (ok)
        say(wasPinned ? l10n().noteUnpinned() : l10n().notePinned());
    else
        sayError(l10n().errorSaving(QString()));
}

void NoteDetailPageController::toggleArchive() { toggleArchiveAsync(); }

QCoro::Task<void> NoteDetailPageController::toggleArchiveAsync() {
    auto alive = alive_;
    if (!hasNote()) co_return;
    // Holds the state wanted after the toggle. It chooses the message and also the closing:
    // archiving leaves the page, while taking a note out of the archive keeps it open.
    const bool archived = !shownNote()->isArchived;
    auto toggling = deps_.controller->toggleArchive();
    const bool ok = co_await toggling;
    if (!*alive) co_return;
    if (!ok) {
        sayError(l10n().errorSaving(QString()));
        co_return;
    }
    say(archived ? l10n().noteArchived() : l10n().noteUnarchived());
    if (archived && mounted_) emit closeRequested(false);
}

void NoteDetailPageController::openMoveSheet() { openMoveSheetAsync(); }

// Reads the projects and offers them as rows for the sheet. Archived projects are left out, and
// the scratchpad appears under its translated name.
QCoro::Task<void> NoteDetailPageController::openMoveSheetAsync() {
    if (!hasNote() || !deps_.projects) co_return;
    auto alive = alive_;
    QVariantList rows;
    try {
        auto reading = deps_.projects->getAllProjects();
        const QList<ProjectModel> all = co_await reading;
        if (!*alive) co_return;
        for (const ProjectModel& project : all) {
            // The Trash is reached by deleting, not by moving.
            if (project.isTrash() || project.isArchived) continue;
            QString name = project.name;
            if (project.isScratchpad()) name = l10n().scratchpadProjectName();
            rows << QVariantMap{{"id", project.id}, {"name", name}, {"icon", project.icon},
                                {"color", QColor::fromRgba(project.colorValue()).name(QColor::HexArgb)}};
        }
    } catch (...) {
        if (*alive) sayError(l10n().error(textOf(std::current_exception())));
        co_return;
    }
    // The note is tested again because it may have gone from the state while the projects were
    // read, and its project id is needed for the signal.
    if (!*alive || !mounted_ || !hasNote()) co_return;
    emit moveSheetRequested(shownNote()->projectId.value_or(QString()), rows);
}

void NoteDetailPageController::moveTo(const QString& target) { moveToAsync(target); }

// The target is a project id or "__inbox__", which becomes an empty optional, meaning no project.
// It is passed by value so that it lives in the coroutine across the wait.
QCoro::Task<void> NoteDetailPageController::moveToAsync(QString target) {
    auto alive = alive_;
    if (!hasNote() || target.isEmpty()) co_return;
    const std::optional<QString> projectId =
        target == QLatin1String("__inbox__") ? std::nullopt : std::optional<QString>(target);
    // Choosing the project the note is already in ends here, with no write and no message. This
    // also covers "__inbox__" for a note without a project, since two empty optionals are equal.
    if (projectId == shownNote()->projectId) co_return;
    auto moving = deps_.controller->moveToProject(projectId);
    const bool ok = co_await moving;
    if (!*alive) co_return;
    if (ok)
        say(l10n().noteMoved());
    else
        sayError(l10n().errorSaving(QString()));
}

void NoteDetailPageController::restore() { restoreAsync(); }

QCoro::Task<void> NoteDetailPageController::restoreAsync() {
    auto alive = alive_;
    auto restoring = deps_.controller->restoreFromTrash();
    const bool restored = co_await restoring;
    if (!*alive || !restored) co_return;
    say(l10n().restoredFromTrash());
    if (mounted_) emit closeRequested(false);
}

void NoteDetailPageController::deleteNote() { deleteNoteAsync(); }

// The first deletion moves the note to the trash without asking. A note already there is not
// deleted here: the page asks for a confirmation, and confirmPermanentDelete carries it out.
QCoro::Task<void> NoteDetailPageController::deleteNoteAsync() {
    auto alive = alive_;
    if (!hasNote()) co_return;
    if (shownNote()->trashedAt) {
        emit confirmPermanentDeleteRequested();
        co_return;
    }
    auto trashing = deps_.controller->moveToTrash();
    const bool ok = co_await trashing;
    if (!*alive) co_return;
    if (!ok) {
        // Nothing moved: the page stays, so the user can try again.
        sayError(l10n().errorSaving(QString()));
        co_return;
    }
    say(l10n().movedToTrash());
    if (mounted_) emit closeRequested(false);
}

void NoteDetailPageController::confirmPermanentDelete() { confirmPermanentDeleteAsync(); }

QCoro::Task<void> NoteDetailPageController::confirmPermanentDeleteAsync() {
    auto alive = alive_;
    auto deleting = deps_.controller->permanentlyDelete();
    const bool ok = co_await deleting;
    if (!*alive) co_return;
    if (!ok) {
        sayError(l10n().errorSaving(QString()));
        co_return;
    }
    if (mounted_) emit closeRequested(false);
}

// Asks first; the file is removed in confirmDeleteAudioAsync once the user has agreed.
void NoteDetailPageController::deleteAudio() { emit confirmDeleteAudioRequested(); }

void NoteDetailPageController::confirmDeleteAudio() { confirmDeleteAudioAsync(); }

QCoro::Task<void> NoteDetailPageController::confirmDeleteAudioAsync() {
    auto alive = alive_;
    const auto note = shownNote();
    try {
        if (note && note->hasAudio()) {
            // Playback is stopped before the file is removed, so that the player isn't still using
            // it.
            if (deps_.player) {
                auto stopping = deps_.player->stop();
                co_await stopping;
                if (!*alive) co_return;
            }
            if (!*alive) co_return;
            QFile file(*note->audioPath);
            // A file that is already missing counts as deleted and leads to the success message;
            // only a failed removal is reported as an error.
            if (file.exists() && !file.remove()) throw std::runtime_error(file.errorString().toStdString());
        }
    } catch (...) {
        if (*alive) sayError(l10n().error(textOf(std::current_exception())));
        co_return;
    }
    if (!*alive || !mounted_) co_return;
    say(l10n().audioDeleted());
    // The note's path isn't altered here. The signal makes the view ask hasAudioFile again, which
    // now finds no file.
    emit changed();
}

void NoteDetailPageController::setKeepAudio(bool keep) { deps_.controller->setKeepAudioForever(keep); }

void NoteDetailPageController::share() { shareAsync(); }

QCoro::Task<void> NoteDetailPageController::shareAsync() {
    const auto note = shownNote();
    if (!note) co_return;
    auto alive = alive_;
    try {
        auto reading = deps_.settings->getExportContentType();
        const QString type = co_await reading;
        if (!*alive) co_return;
        auto sharing = ShareUtils::shareNote(*note, type);
        co_await sharing;
        if (!*alive) co_return;
    } catch (const ShareException& e) {
        // The text of a ShareException is shown as it stands, while other errors are put into a
        // translated sentence below.
        if (*alive) sayError(QString::fromUtf8(e.what()));
    } catch (...) {
        if (*alive) sayError(l10n().errorSharing(textOf(std::current_exception())));
    }
}

void NoteDetailPageController::exportAs(const QString& extension) { exportAsAsync(extension); }

QCoro::Task<void> NoteDetailPageController::exportAsAsync(QString extension) {
    // The note shown may already be in readable form, so whether it is stored encrypted has to be
    // learned from the stored copy, which is read below without readableNote. The file itself is
    // made from the shown note.
    const auto note = shownNote();
    if (!note || !deps_.exporter) co_return;
    auto alive = alive_;
    // A note that is stored encrypted lies in a locked project: its file must not stay.
    auto reading = deps_.notes->getNoteById(note->id);
    bool locked = false;
    try {
        const std::optional<VoiceNote> stored = co_await reading;
        if (!*alive) co_return;
        locked = stored && isNoteEncrypted(*stored);
    } catch (...) {
        locked = true;
    }
    try {
        auto exporting = deps_.exporter->exportAsFile(*note, extension, locked);
        co_await exporting;
        if (!*alive) co_return;
    } catch (...) {
        if (*alive) sayError(l10n().error(textOf(std::current_exception())));
    }
}

void NoteDetailPageController::exportToDocs() {
    const auto note = shownNote();
    if (!note || !deps_.exporter) return;
    // Runs without a wait, so no alive test is needed. When the browser opens, the message tells
    // the user to paste the copied content there.
    try {
        if (deps_.exporter->exportToDocs(*note) == NoteExporter::DocsOutcome::opened)
            say(l10n().contentCopiedPasteInDocs());
        else
            sayError(l10n().cannotOpenBrowser());
    } catch (...) {
        sayError(l10n().error(textOf(std::current_exception())));
    }
}

// ---------------------------------------------------------------------------------------
// Transcription again, the queue's progress and reading aloud

void NoteDetailPageController::startElapsedTimer(const QString& label, bool resetElapsed) {
    // With resetElapsed the label goes through setTranscribeProgress, otherwise through
    // setTranscribeLabel, which initialCheck uses to leave the running count alone. Stopping and
    // starting the timer makes the first tick come a full second after the call.
    Logger::print(QStringLiteral("[TIMER] _startTranscribeTimer called with label: %1, resetElapsed: %2")
                      .arg(label, resetElapsed ? QStringLiteral("true") : QStringLiteral("false")));
    elapsedTimer_.stop();
    if (resetElapsed)
        deps_.controller->setTranscribeProgress(label);
    else
        deps_.controller->setTranscribeLabel(label);
    elapsedTimer_.start();
}

// The timer stops in either case, but the label is cleared only while the page is shown.
void NoteDetailPageController::stopElapsedTimer() {
    elapsedTimer_.stop();
    if (mounted_) deps_.controller->setTranscribeProgress(QString());
}

void NoteDetailPageController::retranscribe() { retranscribeAsync(false); }
void NoteDetailPageController::retranscribeWithSpeakers() { retranscribeAsync(true); }

// Puts the shown note back into the queue, with speakers told apart if asked. The file is looked
// for on disk first, as a path alone isn't enough to transcribe from. No progress flag is set
// here: that happens in handleStatus when the queue reports the job as processing.
QCoro::Task<void> NoteDetailPageController::retranscribeAsync(bool withSpeakers) {
    const auto note = shownNote();
    if (!note || !hasAudioFile()) {
        sayError(l10n().audioNotFound());
        co_return;
    }
    if (!deps_.queue) co_return;
    auto alive = alive_;
    TranscriptionQueue::NoteToTranscribe job{note->id, note->audioPath,
                                             qint64(note->duration.count()) * 1000};
    TranscriptionQueue::EnqueueOptions options;
    options.forceDiarize = withSpeakers;
    bool accepted = false;
    try {
        auto enqueuing = deps_.queue->enqueue(job, options);
        accepted = co_await enqueuing;
        if (!*alive) co_return;
    } catch (...) {
        if (*alive) sayError(l10n().transcriptionError(textOf(std::current_exception())));
        co_return;
    }
    // A job the queue didn't accept ends quietly: the home list isn't told and no message claims
    // that it was queued.
    if (!*alive || !accepted) co_return;
    if (deps_.home) deps_.home->addTranscribingNote(note->id);
    say(l10n().transcriptionQueued());
}

// Gives the length of the job in seconds, from the page's own clock if it is running: 12340 ms
// gives 12.34. Otherwise the stored start and end are compared, in whole seconds, so a job from
// 10:00:00 to 10:00:42 gives 42. The answer is empty when there is no database or job, or when one
// of the two times is missing.
QCoro::Task<std::optional<double>> NoteDetailPageController::processingSeconds() {
    auto alive = alive_;
    if (processingClock_.isValid()) co_return double(processingClock_.elapsed()) / 1000.0;
    // Opened while the job was already under way: the job's own times tell.
    if (!deps_.database) co_return std::nullopt;
    auto reading = deps_.database->getTranscriptionJobByNoteId(route_.noteId);
    const std::optional<TranscriptionJob> job = co_await reading;
    if (!*alive) co_return std::nullopt;
    if (!job || !job->startedAt || !job->completedAt) co_return std::nullopt;
    co_return double(job->startedAt->secsTo(*job->completedAt));
}

// Follows a job through its steps. A new step sets its own flag and clears that of the step
// before, and each finished result is read from storage and put into the controller before the
// editors are refilled. The status is a copy because several branches wait, and the sender's
// object may not last that long.
QCoro::Task<void> NoteDetailPageController::handleStatus(TranscriptionStatus status) {
    auto alive = alive_;
    switch (status.status) {
    case TranscriptionJobStatus::processing:
        processingClock_.start();
        // Forgets the provider of an earlier run, so that the final message can't name it for this
        // one.
        lastProvider_.reset();
        deps_.controller->setTranscribing(true);
        startElapsedTimer(l10n().transcribing());
        break;
    case TranscriptionJobStatus::transcribed: {
        // Remembered because the completed status may come without a provider; "none" isn't kept
        // as a name.
        if (status.provider && status.provider != QLatin1String("none")) lastProvider_ = status.provider;
        auto reading = readNote();
        const auto note = co_await reading;
        if (!*alive || !mounted_ || !note) co_return;
        deps_.controller->updateNote(*note);
        // Title and transcript are refilled here; the summary follows once its own step is done.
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
        if (!*alive || !mounted_ || !note) co_return;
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
        // The duration has to be taken before the clock is invalidated below.
        auto timing = processingSeconds();
        std::optional<double> seconds;
        // The duration is just part of a message, so a failure to find it must not keep the page
        // from loading the finished note.
        try {
            seconds = co_await timing;
            if (!*alive) co_return;
        } catch (...) {
        }
        if (!*alive) co_return;
        processingClock_.invalidate();
        auto reading = readNote();
        const auto note = co_await reading;
        if (!*alive) co_return;
        // Comes before the mounted_ test on purpose: the controller lives on after the page, and
        // its progress flags would otherwise still be set at the next visit.
        deps_.controller->resetProcessingState();
        if (!mounted_ || !note) co_return;
        deps_.controller->updateNote(*note);
        auto reloading = deps_.controller->reloadTags();
        co_await reloading;
        if (!*alive || !mounted_) co_return;
        refillFields(true, true, true);
        // One decimal is shown, so 12.34 seconds appear as "12.3"; an unknown duration appears as
        // "0.0".
        QString text = l10n().transcribedIn(QString::number(seconds.value_or(0.0), 'f', 1));
        // The provider in this status wins unless it is missing, empty or "none"; then the one
        // remembered from the transcribed step is used. With neither, the message has no name in
        // brackets.
        const std::optional<QString> provider = status.provider && !status.provider->isEmpty() &&
                                                        status.provider != QLatin1String("none")
                                                    ? status.provider
                                                    : lastProvider_;
        if (provider && !provider->isEmpty()) text += QStringLiteral(" (%1)").arg(*provider);
        say(text);
        break;
    }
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

// One button both starts and stops: while speech is running, a press ends it. Otherwise the
// content decides. With transcript and summary both present the user is asked which to read, with
// one of them it is read at once, and with neither an error is shown.
QCoro::Task<void> NoteDetailPageController::toggleReadAloudAsync() {
    if (!deps_.tts) co_return;
    if (speaking_) {
        auto stopping = deps_.tts->stopSpeaking();
        co_await stopping;
        co_return;
    }
    auto alive = alive_;
    auto deciding = deps_.tts->getProvider();
    co_await deciding;
    if (!*alive) co_return;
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
    if (!*alive) co_return;
}

void NoteDetailPageController::readAloud(const QString& which) { readAloudAsync(which); }

// Reads the transcript when which is "transcript", and the summary for other values. An empty text
// ends the call before the loading mark is set.
QCoro::Task<void> NoteDetailPageController::readAloudAsync(QString which) {
    if (!mounted_ || !deps_.tts) co_return;
    const QString text = which == QLatin1String("transcript") ? transcript() : summary();
    if (text.isEmpty()) co_return;
    auto alive = alive_;
    ttsLoading_ = true;
    emit changed();
    auto speaking = deps_.tts->speakLong(text);
    // Kept until the loading mark has been cleared, so the view doesn't go on showing it after a
    // failure; the error is then thrown on to the awaiting coroutine.
    std::exception_ptr failure;
    try {
        co_await speaking;
    } catch (...) {
        failure = std::current_exception();
    }
    if (*alive && mounted_) {
        ttsLoading_ = false;
        emit changed();
    }
    if (failure) std::rethrow_exception(failure);
}

void NoteDetailPageController::stopReading() {
    if (deps_.tts) deps_.tts->stopSpeaking();
}

// ---------------------------------------------------------------------------------------
// Player and quick recording

void NoteDetailPageController::togglePlayback() {
    // The note's id goes along with the path because the other player methods here recognise their
    // own sound by that id.
    const auto note = shownNote();
    if (deps_.player && note && note->hasAudio()) deps_.player->toggle(note->id, *note->audioPath);
}

void NoteDetailPageController::seek(qint64 positionMs) {
    if (!deps_.player) return;
    // The player is asked only for positions inside the recording.
    deps_.player->seekTo(std::clamp<qint64>(positionMs, 0, sliderMaximum()));
}

// May ask for a place outside the recording, since seek brings it back inside. At 5000 ms a skip
// of -15000 gives -10000 and lands on 0; at 55000 of 61000 ms a skip of 15000 gives 70000 and
// lands on 61000.
void NoteDetailPageController::skip(qint64 deltaMs) { seek(sliderValue() + deltaMs); }

void NoteDetailPageController::shareAudio() {
    const auto note = shownNote();
    if (!note) return;
    // The page and the note are parameters, not captures: the lambda object is gone after this
    // statement, and its captures with it, while parameters are copied into the coroutine. The
    // QPointer does the work of the alive flag here.
    [](QPointer<NoteDetailPageController> self, VoiceNote note) -> QCoro::Task<void> {
        try {
            auto sharing = ShareUtils::shareNoteAudio(note);
            co_await sharing;
        } catch (...) {
            if (self) self->sayError(self->l10n().error(textOf(std::current_exception())));
        }
    }(QPointer<NoteDetailPageController>(this), *note);
}

void NoteDetailPageController::toggleQuickRecording() { toggleQuickRecordingAsync(); }

QCoro::Task<void> NoteDetailPageController::toggleQuickRecordingAsync() {
    if (!deps_.recorder) co_return;
    if (state().isQuickRecording) {
        auto stopping = stopQuickRecording();
        co_await stopping;
        co_return;
    }
    auto alive = alive_;
    // Playback is stopped first so that the microphone doesn't pick it up. If stopping fails, this
    // is logged and the recording starts anyway.
    if (deps_.player && deps_.player->isPlaying()) {
        try {
            auto stopping = deps_.player->stop();
            co_await stopping;
            if (!*alive) co_return;
        } catch (...) {
            Logger::print(QStringLiteral("[NoteDetail] Failed to stop audio before quick recording: ") +
                          textOf(std::current_exception()));
        }
        if (!*alive) co_return;
    }
    std::optional<QString> path;
    try {
        auto starting = deps_.recorder->startRecording(std::nullopt, false);
        path = co_await starting;
        if (!*alive) co_return;
    } catch (...) {
        if (*alive) sayError(l10n().error(textOf(std::current_exception())));
        co_return;
    }
    if (!*alive) co_return;
    // No path means that the recording didn't start. The recorder's own error is shown if it left
    // one, otherwise the message about microphone permission.
    if (!path) {
        sayError(deps_.recorder->lastError.value_or(l10n().microphoneNotAllowed()));
        co_return;
    }
    if (!mounted_) {
        // The page went while the microphone opened: the recording is kept, not left running.
        pendingSaves_.push_back(stopQuickRecording());
        co_return;
    }
    // Set only once the recorder is running, so a failed start leaves no recording state behind.
    // The count goes back to zero before the timer starts adding to it.
    deps_.controller->setQuickRecording(true);
    deps_.controller->setQuickRecordingDuration(std::chrono::seconds(0));
    quickTimer_.start();
}

QCoro::Task<void> NoteDetailPageController::stopQuickRecording() {
    // Read before the state is reset below; afterwards the duration would be lost and the note
    // saved with zero seconds.
    const std::chrono::seconds counted = state().quickRecordingDuration;
    quickTimer_.stop();
    // Cleared before the recorder is stopped, so that its stop callback finds no running recording
    // and leaves the saving to this coroutine.
    deps_.controller->setQuickRecording(false);
    deps_.controller->setQuickRecordingDuration(std::chrono::seconds(0));
    // From here on nothing depends on the page: a recording stopped because the page
    // closed is still saved and queued.
    auto finishing = finishRecording(recorderPart(), QPointer<NoteDetailPageController>(this), std::nullopt, counted);
    co_await finishing;
}

QCoro::Task<void> NoteDetailPageController::handleStoppedRecording(std::optional<QString> path,
                                                                   std::chrono::seconds duration) {
    // The recorder has stopped already, so its path and duration are handed over; with a path
    // given, finishRecording doesn't stop it again.
    auto finishing = finishRecording(recorderPart(), QPointer<NoteDetailPageController>(this), path, duration);
    co_await finishing;
}

// Gathers what finishRecording needs while the page still exists. The time taken here becomes the
// new note's creation time, so it is the moment of stopping, and the note goes to the project of
// the note shown, or to none.
NoteDetailPageController::RecordingPart NoteDetailPageController::recorderPart() const {
    const auto shown = shownNote();
    return RecordingPart{deps_.recorder, deps_.notes, deps_.home, deps_.now(), shown ? shown->projectId : std::nullopt};
}

// Turns a stopped recording into a stored note and offers it for transcription. It works from its
// arguments and reaches the page just through the QPointer, for messages, so it can run to the end
// after the page has gone. An empty path tells it to stop the recorder itself and take the path
// from there.
QCoro::Task<void> NoteDetailPageController::finishRecording(RecordingPart part, QPointer<NoteDetailPageController> page,
                                                            std::optional<QString> path, std::chrono::seconds duration) {
    if (!path) {
        try {
            auto stopping = part.recorder->stopRecording();
            path = co_await stopping;
        } catch (...) {
            Logger::print(QStringLiteral("[NoteDetail] Quick recording failed to stop: ") +
                          textOf(std::current_exception()));
            co_return;
        }
    }
    // Without a file on disk there is nothing to keep, so no note is made and no message shown.
    if (!path || !QFileInfo(*path).isFile()) co_return;
    VoiceNote note;
    note.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    note.audioPath = path;
    // Whole seconds become milliseconds without loss: 75 s is stored as 75000 ms.
    note.duration = std::chrono::duration_cast<std::chrono::milliseconds>(duration);
    note.createdAt = part.now;
    note.syncStatus = QStringLiteral("local_only");
    note.projectId = part.projectId;
    // Saved before it is offered for transcription, so the home list gets a note that is already
    // stored. If saving fails, nothing is queued.
    try {
        auto saving = part.notes->saveNote(note);
        co_await saving;
    } catch (...) {
        if (page) page->sayError(page->l10n().errorSaving(textOf(std::current_exception())));
        co_return;
    }
    if (page) page->say(page->l10n().savedWithDuration(note.durationString()));
    if (!part.home) co_return;
    auto queuing = part.home->autoTranscribeIfEnabled(note);
    const AutoTranscribeResult answer = co_await queuing;
    // Of the possible answers just the missing key is reported, because the user has to act on it;
    // the others pass without a message.
    if (page && answer == AutoTranscribeResult::noApiKey)
        page->sayError(page->l10n().autoTranscribeMissingKey());
}

}  // namespace quillora
