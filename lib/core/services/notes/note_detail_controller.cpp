/*
 * Holds the state of one note's detail page and keeps it in step with the store. Construction
 * schedules load(), which reads the note first and then its project, tags, task and settings side
 * by side. Edits follow one path: write through a service, await the outcome in succeeded(), and
 * only then change state_ through apply(), which emits stateChanged. Coroutines can outlive the
 * controller, so they take a LifeToken before waiting and check it before they touch members
 * again.
 */
#include "core/services/notes/note_detail_controller.h"

#include <QTimer>
#include <exception>

#include "core/services/settings/settings_service.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "core/services/notes/notes_repository.h"
#include "core/notes/repositories/projects_repository.h"
#include "core/notes/repositories/tags_repository.h"
#include "core/services/notes/tasks_repository.h"
#include "l10n/l10n_delegate.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

namespace {

void printError(const char* verb, const QString& text) {
    Logger::print(QStringLiteral("[NoteDetailController] Error %1: %2").arg(QLatin1String(verb), text));
}

}  // namespace

NoteDetailController::NoteDetailController(QString noteId, Services services, QObject* parent)
    : QObject(parent), noteId_(std::move(noteId)), services_(std::move(services)) {
    // The load starts from the event loop, after the constructor has returned, so the creator can
    // connect to the signals first. With this as context, the timer does nothing if the controller
    // is destroyed before it fires.
    QTimer::singleShot(0, this, [this] { load(); });
}

// Ends the tokens handed out, so that a coroutine resumed later stops before it uses a member of
// the destroyed object.
NoteDetailController::~NoteDetailController() { guard_.end(); }

// Copies the current note with one field replaced. The note must be present, because it is
// dereferenced unchecked; callers test it before their store call.
template <class T>
VoiceNote NoteDetailController::changedNote(std::optional<T> VoiceNoteChanges::*field, T value) const {
    VoiceNoteChanges changes;
    changes.*field = std::move(value);
    return state_.note->copyWith(changes);
}

// Fields not named in the changes keep their current values, which lets overlapping coroutines
// each set their own part. The signal is emitted even when the new values equal the old ones.
void NoteDetailController::apply(const NoteDetailStateChanges& changes) {
    state_ = state_.copyWith(changes);
    emit stateChanged();
}

QCoro::Task<void> NoteDetailController::load() {
    const LifeToken alive = guard_.token();
    // Kept outside the try so that the failure is handled after the handler, behind the same life
    // check as the normal end.
    std::exception_ptr failure;
    try {
        auto reading = services_.notes->getNoteById(noteId_);
        std::optional<VoiceNote> note = co_await reading;
        if (!alive) co_return;
        if (!note) {
            // A note that does not exist is an outcome of its own: it ends the loading with a
            // text, not through the failure path below. Without a text source the English wording
            // is used.
            const QString error = (texts_ ? texts_() : lookupL10n(QStringLiteral("en"))).noteNotFound();
            apply({.isLoading = false, .error = error});
            emit loadFinished();
            co_return;
        }
        // The note is applied before the other reads begin, so listeners can show it while
        // isLoading is still true.
        apply({.note = readableNote(*services_.vault, *note)});
        // Started together; each applies its own fields to the newest state.
        auto project = loadProject(note->projectId.value_or(QString()));
        auto tags = loadTags(note->id);
        auto task = loadTask(note->id);
        auto settings = loadSettings();
        // The four loaders catch their own exceptions, so a failed tag read, for example, is
        // printed and the page still loads with its project, task and settings. isLoading turns
        // false only after the last of them has ended.
        co_await std::move(project);
        co_await std::move(tags);
        co_await std::move(task);
        co_await std::move(settings);
        if (!alive) co_return;
        apply({.isLoading = false});
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive) co_return;
    if (failure) {
        printError("loading data", exceptionText(failure));
        const QString text = shownErrorText(texts_ ? texts_() : lookupL10n(QStringLiteral("en")), failure);
        apply({.isLoading = false, .error = text});
    }
    // Reached after success and failure alike; only a destroyed controller ends the load without
    // this signal.
    emit loadFinished();
}

QCoro::Task<void> NoteDetailController::loadProject(QString projectId) {
    // An empty id stands for a note without a project, and the state is left as it is.
    if (projectId.isEmpty()) co_return;
    const LifeToken alive = guard_.token();
    try {
        auto reading = services_.projects->getProjectById(projectId);
        const std::optional<ProjectModel> project = co_await reading;
        if (alive && project) apply({.project = project});
    } catch (...) {
        printError("loading project", exceptionText(std::current_exception()));
    }
}

QCoro::Task<void> NoteDetailController::loadTags(QString noteId) {
    const LifeToken alive = guard_.token();
    try {
        auto readingTags = services_.tags->getTagsForNote(noteId);
        QList<TagModel> tags = co_await readingTags;
        if (!alive) co_return;
        auto readingAll = services_.tags->getAllTags();
        QList<TagModel> all = co_await readingAll;
        // Both lists are applied in one step: if the second read throws, neither the note's tags
        // nor the full list changes.
        if (alive) apply({.tags = std::move(tags), .allTags = std::move(all)});
    } catch (...) {
        printError("loading tags", exceptionText(std::current_exception()));
    }
}

QCoro::Task<void> NoteDetailController::loadTask(QString noteId) {
    const LifeToken alive = guard_.token();
    try {
        auto reading = services_.tasks->getTaskForNote(noteId);
        const std::optional<Task> task = co_await reading;
        if (!alive) co_return;
        // A task deleted elsewhere (another page, the tasks screen, sync) must not linger.
        if (task)
            apply({.task = task});
        else
            apply({.clearTask = true});
    } catch (...) {
        printError("loading task", exceptionText(std::current_exception()));
    }
}

QCoro::Task<void> NoteDetailController::loadSettings() {
    const LifeToken alive = guard_.token();
    try {
        auto reading = services_.settings->getSummaryFirst();
        const bool summaryFirst = co_await reading;
        if (alive) apply({.summaryFirst = summaryFirst});
    } catch (...) {
        printError("loading settings", exceptionText(std::current_exception()));
    }
}

// Replaces the whole note in the state and writes nothing to the store.
void NoteDetailController::updateNote(const VoiceNote& note) { apply({.note = note}); }

// Clears the transcription, summary and tag generation fields in a single signal. The rewriting,
// editing and quick recording fields keep their values.
void NoteDetailController::resetProcessingState() {
    apply({.isTranscribing = false,
           .transcribeElapsed = std::chrono::seconds(0),
           .transcribeStatus = QString(),
           .isSummarizing = false,
           .isGeneratingTags = false});
}

// Starts a new step: the seconds return to zero together with the new label. setTranscribeLabel
// changes the label and lets the count run on.
void NoteDetailController::setTranscribeProgress(const QString& label) {
    apply({.transcribeElapsed = std::chrono::seconds(0), .transcribeStatus = label});
}

void NoteDetailController::setTranscribeLabel(const QString& label) { apply({.transcribeStatus = label}); }

void NoteDetailController::incrementTranscribeElapsed() {
    // Counts calls, not time: 4s becomes 5s on each call, so the caller must call once a second
    // for the value to be true.
    const auto before = state_.transcribeElapsed;
    const auto after = before + std::chrono::seconds(1);
    Logger::print(QStringLiteral("[PROVIDER] incrementTranscribeElapsed: %1s -> %2s").arg(before.count()).arg(after.count()));
    apply({.transcribeElapsed = after});
}

void NoteDetailController::setTranscribing(bool value) { apply({.isTranscribing = value}); }
void NoteDetailController::setSummarizing(bool value) { apply({.isSummarizing = value}); }
void NoteDetailController::setGeneratingTags(bool value) { apply({.isGeneratingTags = value}); }
void NoteDetailController::setRewriting(bool value) { apply({.isRewriting = value}); }
void NoteDetailController::setEditing(bool value) { apply({.isEditing = value}); }
void NoteDetailController::setEditingTranscript(bool value) { apply({.isEditingTranscript = value}); }
void NoteDetailController::setEditingSummary(bool value) { apply({.isEditingSummary = value}); }
void NoteDetailController::setQuickRecording(bool value) { apply({.isQuickRecording = value}); }
void NoteDetailController::setQuickRecordingDuration(std::chrono::seconds value) {
    apply({.quickRecordingDuration = value});
}

QCoro::Task<void> NoteDetailController::reloadTags() {
    // Without a loaded note there is no id to read by, so the call ends quietly.
    if (!state_.note) co_return;
    auto loading = loadTags(state_.note->id);
    co_await loading;
}

QCoro::Task<void> NoteDetailController::reloadTask() {
    if (!state_.note) co_return;
    auto loading = loadTask(state_.note->id);
    co_await loading;
}

// Awaits a store call and turns an exception into a printed line and false. It also returns false
// when the call succeeded but the controller was destroyed meanwhile, so a caller that gets true
// may use state_ and one that gets false must leave members alone. The verb is kept as a bare
// pointer across the wait, hence the string literals.
QCoro::Task<bool> NoteDetailController::succeeded(const char* verb, QCoro::Task<void> call) {
    const LifeToken alive = guard_.token();
    try {
        co_await call;
    } catch (...) {
        printError(verb, exceptionText(std::current_exception()));
        co_return false;
    }
    co_return alive.alive();
}

QCoro::Task<bool> NoteDetailController::saveTitle(QString text) {
    const QString title = text.trimmed();
    // Compared after trimming: " Plan " against a stored "Plan" returns false and writes nothing.
    // An empty title is refused, and false leaves isEditing as it was.
    if (!state_.note || title.isEmpty() || title == state_.note->title.value_or(QString())) co_return false;
    auto call = services_.notes->updateTitle(state_.note->id, title);
    auto outcome = succeeded("saving title", std::move(call));
    const bool done = co_await outcome;
    if (!done) co_return false;
    // The copy is made after the wait, from the note as it is now, so a field changed during the
    // save is not set back.
    apply({.note = changedNote(&VoiceNoteChanges::title, title), .isEditing = false});
    co_return true;
}

QCoro::Task<bool> NoteDetailController::saveTranscript(QString text) {
    const QString transcript = text.trimmed();
    // Unlike a title, an empty text is accepted here and clears a stored transcript. A missing
    // transcript counts as empty, so saving nothing over nothing writes nothing.
    if (!state_.note || transcript == state_.note->transcript.value_or(QString())) co_return false;
    auto call = services_.notes->updateTranscript(state_.note->id, transcript);
    auto outcome = succeeded("saving transcript", std::move(call));
    const bool done = co_await outcome;
    if (!done) co_return false;
    apply({.note = changedNote(&VoiceNoteChanges::transcript, transcript), .isEditingTranscript = false});
    co_return true;
}

QCoro::Task<bool> NoteDetailController::saveSummary(QString text) {
    const QString summary = text.trimmed();
    // The same rule as for the transcript: empty text clears a stored summary, unchanged text
    // returns false.
    if (!state_.note || summary == state_.note->summary.value_or(QString())) co_return false;
    auto call = services_.notes->updateSummary(state_.note->id, summary);
    auto outcome = succeeded("saving summary", std::move(call));
    const bool done = co_await outcome;
    if (!done) co_return false;
    apply({.note = changedNote(&VoiceNoteChanges::summary, summary), .isEditingSummary = false});
    co_return true;
}

QCoro::Task<bool> NoteDetailController::setKeepAudioForever(bool keep) {
    if (!state_.note) co_return false;
    auto call = services_.notes->setKeepAudioForever(state_.note->id, keep);
    auto outcome = succeeded("setting keep audio", std::move(call));
    const bool done = co_await outcome;
    if (!done) co_return false;
    // The flag in the state changes only after the store has accepted it, so a failed write needs
    // no rollback.
    apply({.note = changedNote(&VoiceNoteChanges::keepAudioForever, keep)});
    co_return true;
}

QCoro::Task<bool> NoteDetailController::togglePin() {
    if (!state_.note) co_return false;
    // Fixed before the wait, so the store and the state receive the same value: an unpinned note
    // sends true and later applies true, even if the state changed in between.
    const bool pinned = !state_.note->isPinned;
    auto call = services_.notes->togglePin(state_.note->id, pinned);
    auto outcome = succeeded("toggling pin", std::move(call));
    const bool done = co_await outcome;
    if (!done) co_return false;
    apply({.note = changedNote(&VoiceNoteChanges::isPinned, pinned)});
    co_return true;
}

QCoro::Task<bool> NoteDetailController::toggleArchive() {
    if (!state_.note) co_return false;
    // Also worked out once before the wait, for the same reason as the pin.
    const bool archived = !state_.note->isArchived;
    auto call = services_.notes->updateArchived(state_.note->id, archived);
    auto outcome = succeeded("toggling archive", std::move(call));
    const bool done = co_await outcome;
    if (!done) co_return false;
    apply({.note = changedNote(&VoiceNoteChanges::isArchived, archived)});
    co_return true;
}

QCoro::Task<bool> NoteDetailController::moveToProject(std::optional<QString> projectId) {
    if (!state_.note) co_return false;
    // succeeded() is not used here because a second read follows the move; the token is checked
    // after each of the two waits.
    const LifeToken alive = guard_.token();
    std::optional<ProjectModel> project;
    try {
        auto moving = services_.notes->moveToProject(state_.note->id, projectId);
        co_await moving;
        if (!alive) co_return false;
        if (projectId) {
            auto reading = services_.projects->getProjectById(*projectId);
            project = co_await reading;
        }
    } catch (...) {
        printError("moving to project", exceptionText(std::current_exception()));
        co_return false;
    }
    if (!alive || !state_.note) co_return false;
    // An unset projectId in the changes means "leave as it is", so moving to no project needs the
    // separate clear flag.
    VoiceNoteChanges noteChanges;
    if (projectId)
        noteChanges.projectId = projectId;
    else
        noteChanges.clearProjectId = true;
    // A target that cannot be read shows no chip rather than the project the note left.
    apply({.note = state_.note->copyWith(noteChanges), .project = project, .clearProject = !project});
    co_return true;
}

// The state stays untouched on success; the caller learns the outcome from the result alone.
// Deleting and restoring below work the same way.
QCoro::Task<bool> NoteDetailController::moveToTrash() {
    if (!state_.note) co_return false;
    auto call = services_.notes->moveToTrash(state_.note->id);
    auto outcome = succeeded("moving to trash", std::move(call));
    co_return co_await outcome;
}

QCoro::Task<bool> NoteDetailController::permanentlyDelete() {
    if (!state_.note) co_return false;
    auto call = services_.notes->permanentlyDelete(state_.note->id);
    auto outcome = succeeded("permanently deleting", std::move(call));
    co_return co_await outcome;
}

QCoro::Task<bool> NoteDetailController::restoreFromTrash() {
    if (!state_.note) co_return false;
    auto call = services_.notes->restoreFromTrash(state_.note->id);
    auto outcome = succeeded("restoring from trash", std::move(call));
    co_return co_await outcome;
}

QCoro::Task<bool> NoteDetailController::removeTag(TagModel tag) {
    if (!state_.note) co_return false;
    auto call = services_.tags->removeTagFromNote(state_.note->id, tag.id);
    auto outcome = succeeded("removing tag", std::move(call));
    const bool done = co_await outcome;
    if (!done) co_return false;
    // Taken from the state after the wait and filtered by id, so tags added meanwhile survive.
    // With ids a, b and c, removing b leaves a and c; allTags is not changed.
    QList<TagModel> tags = state_.tags;
    tags.removeIf([&tag](const TagModel& t) { return t.id == tag.id; });
    apply({.tags = tags});
    co_return true;
}

// Returns the tags the repository reports as added. An empty list can also mean that no note is
// loaded, the call failed or the controller is gone.
QCoro::Task<QList<TagModel>> NoteDetailController::addTagsByNames(QStringList names) {
    if (!state_.note) co_return QList<TagModel>();
    const LifeToken alive = guard_.token();
    QList<TagModel> added;
    try {
        auto adding = services_.tags->addTagsByNames(state_.note->id, names);
        added = co_await adding;
    } catch (...) {
        printError("adding tags", exceptionText(std::current_exception()));
        co_return QList<TagModel>();
    }
    if (!alive) co_return QList<TagModel>();
    // Appended to the newest tags in the state, not to a copy from before the wait.
    apply({.tags = state_.tags + added});
    co_return added;
}

QCoro::Task<bool> NoteDetailController::deleteTask() {
    // Only the task is needed here; its own id addresses it.
    if (!state_.task) co_return false;
    auto call = services_.tasks->deleteTask(state_.task->id);
    auto outcome = succeeded("deleting task", std::move(call));
    const bool done = co_await outcome;
    if (!done) co_return false;
    apply({.clearTask = true});
    co_return true;
}

QCoro::Task<bool> NoteDetailController::completeTask() {
    if (!state_.note || !state_.task) co_return false;
    auto call = services_.tasks->completeTask(state_.task->id);
    auto outcome = succeeded("completing task", std::move(call));
    const bool done = co_await outcome;
    if (!done) co_return false;
    // The task is read back from the store, not patched here, so the state shows what was really
    // stored. A failed read is printed inside loadTask and the result is still true, because the
    // completion itself went through.
    auto reloading = reloadTask();
    co_await reloading;
    co_return true;
}

QCoro::Task<bool> NoteDetailController::uncompleteTask() {
    if (!state_.note || !state_.task) co_return false;
    auto call = services_.tasks->uncompleteTask(state_.task->id);
    auto outcome = succeeded("uncompleting task", std::move(call));
    const bool done = co_await outcome;
    if (!done) co_return false;
    // Read back as after completing; if the task has vanished from the store by now, loadTask
    // clears it from the state.
    auto reloading = reloadTask();
    co_await reloading;
    co_return true;
}

}  // namespace quillora
