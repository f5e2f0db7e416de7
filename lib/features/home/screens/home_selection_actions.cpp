/*
 * Runs what the home screen does with its selected notes: copy, rewrite in a style, merge, move,
 * share and delete. The work is mostly coroutines that read the home controller's state, put
 * questions to the view by signal, act through the dependencies and report in the snackbar. A
 * question is a pair of signals with a flag that stays set while the answer is awaited, and the
 * destructor answers whatever is still open. A move takes two calls: one parks the chosen ids and
 * opens the sheet, the other takes them up with the target. Work that outlasts a wait holds a life
 * token, taken before it, that tells whether the page still exists.
 */
#include "features/home/screens/home_selection_actions.h"

#include <QTimer>
#include <QUuid>

#include "core/database/pseudo_view_ids.h"
#include "core/helpers/share_exception.h"
#include "core/services/llm_service.h"
#include "core/services/merge/merge_exception.h"
#include "core/services/settings/settings_service.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "core/widgets/snackbar_queue.h"
#include "features/home/screens/home_controller.h"
#include "core/services/notes/locked_move_target.h"
#include "core/services/notes/notes_repository.h"
#include "core/services/audio/player_notifier.h"
#include "core/notes/repositories/projects_repository.h"
#include "core/notes/repositories/writing_style_repository.h"
#include "features/notes/widgets/writing_style_picker_rows.h"
#include "core/notes/models/writing_style_texts.h"
#include "l10n/l10n.h"
#include "core/failure_texts/shown_error_text.h"
#include "core/utils/signal_wait.h"

namespace quillora {

namespace {
// The colour of a confirming button.
const QString kDestructive = QStringLiteral("destructive");
const QString kAccent = QStringLiteral("accent");
const QString kWarning = QStringLiteral("warning");

void log(const QString& line) { Logger::print(QStringLiteral("[HOME] ") + line); }

// A transcript that is absent and one that is empty count the same. Callers may dereference the
// transcript once this has answered true.
bool hasTranscript(const VoiceNote& note) { return note.transcript && !note.transcript->isEmpty(); }
}  // namespace

HomeSelectionActions::HomeSelectionActions(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)) {}

HomeSelectionActions::~HomeSelectionActions() {
    // Actions waiting for the view resume, see the page gone, and end.
    guard_.end();
    // The tokens have to end before these emits: an answer may resume its waiting action at once,
    // and that action must already find the page gone. The style answer may also find nobody
    // waiting, when the styles are still being read; that action ends at its own token check.
    if (awaitingConfirmation_) emit confirmationAnswered(false);
    if (awaitingStyle_) emit styleAnswered(QString());
}

void HomeSelectionActions::say(const QString& text, bool error) {
    if (!deps_.snackbars) return;
    deps_.snackbars->show({text, error ? QStringLiteral("error") : QStringLiteral("info"), messageMs, {}, {}, {}});
}

// The result follows the list's order and leaves out selected ids that the list does not hold now.
// With A, B, C listed and C, A, X selected it is A, C.
QList<VoiceNote> HomeSelectionActions::selectedNotes() const {
    const HomeState& state = deps_.home->state();
    QList<VoiceNote> chosen;
    for (const VoiceNote& note : state.notes)
        if (state.selectedNoteIds.contains(note.id)) chosen << note;
    return chosen;
}

// Returns a copy, so the note stays usable after the selection is cleared or the list is reloaded.
std::optional<VoiceNote> HomeSelectionActions::listedNote(const QString& id) const {
    for (const VoiceNote& note : deps_.home->state().notes)
        if (note.id == id) return note;
    return std::nullopt;
}

// A failed reload is logged and swallowed, so the caller goes on: a rewrite must not stop because
// the list could not be read again.
QCoro::Task<void> HomeSelectionActions::reloadList() {
    try {
        co_await deps_.home->loadNotes();
    } catch (...) {
        log(QStringLiteral("Reload failed: ") + exceptionText(std::current_exception()));
    }
}

// Stops the player when the note it is playing is in the set; a paused note or another one is left
// alone. The set is taken by value so that the coroutine's frame owns it.
QCoro::Task<void> HomeSelectionActions::stopPlaybackOf(QSet<QString> noteIds) {
    if (!deps_.player) co_return;
    const PlayerState& playing = deps_.player->state();
    if (playing.isPlaying && playing.currentlyPlayingId && noteIds.contains(*playing.currentlyPlayingId))
        co_await deps_.player->stop();
}

// Questions to the view ----------------------------------------------------------------

QCoro::Task<bool> HomeSelectionActions::ask(QString title, QString message, QString confirmText, QString tone) {
    const LifeToken alive = guard_.token();
    awaitingConfirmation_ = true;
    emit confirmationRequested(title, message, confirmText, tone);
    const bool confirmed = co_await SignalWait(this, &HomeSelectionActions::confirmationAnswered);
    // A page that went away counts as a refusal. Callers can therefore stop on false without
    // checking a token of their own after the question.
    co_return (alive && confirmed);
}

void HomeSelectionActions::answerConfirmation(bool confirmed) {
    if (!awaitingConfirmation_) return;
    // Cleared before the signal, because the resumed action may go on to its next question and set
    // the flag again, as a merge with its warning and its confirmation does. A second answer to
    // the same question is dropped above.
    awaitingConfirmation_ = false;
    emit confirmationAnswered(confirmed);
}

// Opens the picker first and fills it once the styles are read, so the user may close it during
// the reading. The result is empty when nothing was chosen, when the id is not among the styles
// read, or when the page is gone.
QCoro::Task<std::optional<WritingStyle>> HomeSelectionActions::pickStyle() {
    const LifeToken alive = guard_.token();
    awaitingStyle_ = true;
    emit stylePickerRequested();
    // Read once per opening, so a style edited in the settings since shows up.
    QList<WritingStyle> styles;
    try {
        styles = co_await deps_.styles->getStylesForPicker();
    } catch (...) {
        // The picker keeps its progress and stays closable; the user hears why.
        if (alive) say(texts().rewriteError(loggedErrorText(texts(), std::current_exception(), QStringLiteral("[HOME] Loading the writing styles"))), true);
    }
    if (!alive) co_return std::nullopt;
    if (awaitingStyle_) emit stylesLoaded(WritingStylePickerRows::from(styles));
    QString chosen;
    // Waits only while the question is still open. If the picker was closed during the reading,
    // its answer has already been emitted and a wait begun now would miss it; `chosen` then stays
    // empty, which means no choice.
    if (awaitingStyle_) chosen = co_await SignalWait(this, &HomeSelectionActions::styleAnswered);
    if (!alive || chosen.isEmpty()) co_return std::nullopt;
    for (const WritingStyle& style : styles)
        if (style.id == chosen) co_return style;
    co_return std::nullopt;
}

// The first answer wins. After a tap on a style the flag is down, so the empty answer that follows
// from the closing sheet returns here without effect.
void HomeSelectionActions::chooseStyle(const QString& styleId) {
    if (!awaitingStyle_) return;
    awaitingStyle_ = false;
    emit styleAnswered(styleId);
}

// The zero timer fires after the current event is handled, which leaves time for the tap's own
// call. With `this` as its context it is dropped if the page is destroyed first.
void HomeSelectionActions::stylePickerClosed() {
    // The sheet closes before its tile reports the tap: a choice made in the same turn wins.
    QTimer::singleShot(0, this, [this] { chooseStyle(QString()); });
}


// Copy ---------------------------------------------------------------------------------

void HomeSelectionActions::copySelected() {
    const HomeState& state = deps_.home->state();
    if (state.selectedNoteIds.size() != 1) return;
    const std::optional<VoiceNote> note = listedNote(*state.selectedNoteIds.begin());
    // The selected note may have left the list through a filter or a search. Nothing is copied
    // then, and the selection is cleared.
    if (!note) {
        deps_.home->clearSelection();
        return;
    }
    // Each later assignment overrides the earlier one, so the transcript is preferred, then the
    // summary, then the title. A note with the summary "S" and an empty transcript gives "S".
    QString text = note->displayTitle();
    if (note->summary && !note->summary->isEmpty()) text = *note->summary;
    if (hasTranscript(*note)) text = *note->transcript;
    if (deps_.copyText) deps_.copyText(text);
    deps_.home->clearSelection();
    say(texts().copiedToClipboard());
}

// Rewrite ------------------------------------------------------------------------------

void HomeSelectionActions::rewriteSelected() { rewriteSelectedAsync(); }

QCoro::Task<void> HomeSelectionActions::rewriteSelectedAsync() {
    const HomeState& state = deps_.home->state();
    if (state.selectedNoteIds.size() != 1) co_return;
    // Looked up before the selection is cleared: `state` refers to the controller's live state,
    // whose set of ids is emptied by the next call.
    const std::optional<VoiceNote> note = listedNote(*state.selectedNoteIds.begin());
    deps_.home->clearSelection();
    if (note) co_await rewriteNoteInStyle(*note);
}

void HomeSelectionActions::rewriteNote(const QString& noteId) {
    // The coroutine is started and not awaited. It takes its own copy of the note, so it does not
    // depend on this local one.
    if (const std::optional<VoiceNote> note = listedNote(noteId)) rewriteNoteInStyle(*note);
}

// Builds the note that stands in the list while the model writes. It has a fresh id and no audio
// length, lands in the source's project, and carries a progress text as its transcript until the
// answer replaces it.
VoiceNote HomeSelectionActions::rewritePlaceholder(const VoiceNote& source, const WritingStyle& style,
                                                   const L10n& texts, const QDateTime& now) {
    VoiceNote placeholder;
    placeholder.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString sourceTitle = source.title && !source.title->isEmpty() ? *source.title : source.displayTitle();
    // The three values are filled in a single pass, so a "%1" inside a note's title is left as it
    // is. An icon "*", a style "Email" and a title "Call" give "* Email: Call".
    placeholder.title = QStringLiteral("%1 %2: %3").arg(style.icon, WritingStyleTexts::name(style, texts), sourceTitle);
    placeholder.transcript = texts.rewritingInStyle();
    placeholder.duration = std::chrono::milliseconds(0);
    placeholder.createdAt = now;
    placeholder.isTranscribed = true;
    placeholder.isPinned = false;
    placeholder.isArchived = false;
    placeholder.keepAudioForever = false;
    placeholder.syncStatus = QStringLiteral("local_only");
    placeholder.transcriptionProvider = QStringLiteral("rewrite");
    placeholder.projectId = source.projectId;
    return placeholder;
}

QCoro::Task<void> HomeSelectionActions::rewriteNoteInStyle(VoiceNote note) {
    const LifeToken alive = guard_.token();
    if (!hasTranscript(note)) {
        say(texts().rewriteNoTranscript(), true);
        co_return;
    }
    const std::optional<WritingStyle> style = co_await pickStyle();
    if (!alive || !style) co_return;
    // A missing factory, a factory that returns null and a service without a provider all leave
    // `provider` empty and end in the same message. This is checked before anything is stored, so
    // no placeholder has to be removed.
    std::unique_ptr<LLMService> llm = deps_.makeLlm ? deps_.makeLlm() : nullptr;
    std::optional<LLMProvider> provider;
    if (llm) provider = co_await llm->getAvailableProvider();
    if (!alive) co_return;
    if (!provider) {
        say(texts().configureLlmApiKey(), true);
        co_return;
    }
    const QDateTime now = deps_.clock ? deps_.clock() : QDateTime::currentDateTime();
    const VoiceNote placeholder = rewritePlaceholder(note, *style, texts(), now);
    // Copied out of the dependencies because the steps after the model's answer may run when the
    // page and its members are gone. These locals, like `llm`, live in the coroutine's frame.
    NotesRepository* notes = deps_.notes;
    HomeController* home = deps_.home;
    try {
        co_await notes->saveNote(placeholder);
    } catch (...) {
        if (alive) say(texts().rewriteError(loggedErrorText(texts(), std::current_exception(), QStringLiteral("[HOME] Storing the rewrite placeholder"))), true);
        co_return;
    }
    if (!alive) co_return;
    co_await reloadList();
    if (!alive) co_return;
    say(texts().rewritingInStyle());

    // The page may go while the model writes; the placeholder is settled either way.
    std::optional<QString> failure;
    try {
        const LLMResponse answer = co_await llm->rewriteInStyle(*note.transcript, style->outputLanguage,
                                                                note.transcriptionLanguage, style->contextText,
                                                                style->stylePrompt);
        if (answer.hasText())
            co_await notes->updateTranscript(placeholder.id, *answer.content());
        else
            failure = answer.errorText(texts());
    } catch (...) {
        failure = loggedErrorText(texts(), std::current_exception(), QStringLiteral("[HOME] Rewrite"));
    }
    // Without this the list would keep a note whose text says that it is still being rewritten. If
    // the deletion fails too, that is logged and the user is still told the first failure.
    if (failure) {
        try {
            co_await notes->deleteNote(placeholder.id);
        } catch (...) {
            log(QStringLiteral("Rewrite placeholder not deleted: ") + exceptionText(std::current_exception()));
        }
    }
    if (!alive) co_return;
    co_await home->loadNotes();
    if (!alive) co_return;
    if (failure)
        say(texts().rewriteError(failure->isEmpty() ? texts().unknownError() : *failure), true);
    else
        say(texts().rewriteComplete());
}

// Merge --------------------------------------------------------------------------------

void HomeSelectionActions::mergeSelected() { mergeSelectedAsync(); }

QCoro::Task<void> HomeSelectionActions::mergeSelectedAsync() {
    const LifeToken alive = guard_.token();
    const QList<VoiceNote> chosen = selectedNotes();
    if (chosen.size() < 2) {
        say(texts().mergeNeedsTwoNotes(), true);
        co_return;
    }
    // Notes without a transcript do not prevent the merge, but the user is asked first and told
    // how many there are: one such note among three selected gives a warning that names 1.
    int withoutTranscript = 0;
    QSet<QString> ids;
    for (const VoiceNote& note : chosen) {
        if (!hasTranscript(note)) ++withoutTranscript;
        ids.insert(note.id);
    }
    if (withoutTranscript > 0) {
        const bool goOn = co_await ask(texts().mergeWarningTitle(), texts().mergeWarningNoTranscript(withoutTranscript),
                                       texts().continueAnyway(), kWarning);
        if (!goOn) co_return;
    }
    // The confirmation names what the setting will do to the recordings, as the merge will.
    bool dropRecordings = true;
    try {
        if (deps_.settings) dropRecordings = co_await deps_.settings->getDeleteAudioOnMerge();
    } catch (...) {
        say(texts().error(loggedErrorText(texts(), std::current_exception(), QStringLiteral("[HOME] Reading the merge setting"))), true);
        co_return;
    }
    if (!alive) co_return;
    const QString message = dropRecordings ? texts().mergeNotesDeleteRecordings() : texts().mergeNotesJoinRecordings();
    const bool merge = co_await ask(texts().mergeNotesTitle(), message, texts().merge(), kAccent);
    if (!merge) co_return;
    // Done once the user has agreed and before the merge starts, since the merge may remove or
    // join the recording being played.
    co_await stopPlaybackOf(ids);
    if (!alive) co_return;
    emit busyStarted(texts().mergingNotes());
    HomeController::MergeOutcome outcome;
    std::optional<QString> thrown;
    try {
        // Merges the controller's own selection, not `chosen`, which served for the checks, the
        // playback and the count in the final message.
        outcome = co_await deps_.home->mergeSelection();
    } catch (const MergeException& e) {
        thrown = e.text(texts());
    } catch (...) {
        thrown = texts().error(loggedErrorText(texts(), std::current_exception(), QStringLiteral("[HOME] Merge")));
    }
    if (!alive) co_return;
    // The outcomes told below, failure and success alike, pass through here, so the busy state is
    // lifted before its message shows.
    emit busyEnded();
    if (thrown) {
        say(*thrown, true);
        co_return;
    }
    if (!outcome.note) {
        say(outcome.recordingsNotJoined ? texts().mergeRecordingsNotJoined() : texts().error(QString()), true);
        co_return;
    }
    say(texts().notesMerged(int(chosen.size())));
    if (deps_.openNote) deps_.openNote(*outcome.note);
}

// Move ---------------------------------------------------------------------------------

void HomeSelectionActions::moveSelected() { moveSelectedAsync(); }

QCoro::Task<void> HomeSelectionActions::moveSelectedAsync() {
    const HomeState& state = deps_.home->state();
    const int count = int(state.selectedNoteIds.size());
    if (count == 0) co_return;
    // Selection order: the list's order for the listed ids, then the rest.
    QStringList ids;
    // With A, B, C listed and C, A, X selected the order is A, C, X. Unlike a deletion, a move
    // also takes selected notes that the list does not show now.
    for (const VoiceNote& note : state.notes)
        if (state.selectedNoteIds.contains(note.id)) ids << note.id;
    for (const QString& id : state.selectedNoteIds)
        if (!ids.contains(id)) ids << id;
    // Holds the ids until the sheet answers through `moveTo`, so later changes to the selection do
    // not alter what is moved. A new opening replaces a move left over from a dismissed sheet.
    pendingMove_ = PendingMove{ids, count};
    if (deps_.openMoveSheet) deps_.openMoveSheet();
}

void HomeSelectionActions::moveTo(const QString& target) { moveToAsync(target); }

QCoro::Task<void> HomeSelectionActions::moveToAsync(QString answer) {
    const LifeToken alive = guard_.token();
    // The sheet answers once per opening; a dismissed sheet answers nothing.
    if (!pendingMove_ || answer.isEmpty()) co_return;
    const PendingMove move = *pendingMove_;
    // Cleared before the first wait, so a second answer to the same opening finds nothing to move.
    pendingMove_.reset();
    // The inbox is no project of its own: its pseudo id becomes an empty target, and other answers
    // are taken as project ids.
    const std::optional<QString> target = answer == PseudoViewIds::inbox ? std::nullopt : std::optional<QString>(answer);
    // A locked target has to be opened before notes go into it. When it stays closed, nothing is
    // moved and the user is told so.
    auto opening = LockedMoveTarget::open(deps_.projects, deps_.vault, target, deps_.openVault);
    const bool open = co_await opening;
    if (!alive) co_return;
    if (!open) {
        say(texts().moveCancelledLocked());
        co_return;
    }
    const bool moved = co_await deps_.home->moveNotesToProject(move.ids, target);
    if (!alive || !moved) co_return;
    // Named as the store has it now: a project made since the list was read counts too.
    QString name = texts().noProjectLabel();
    if (target) {
        try {
            const QList<ProjectModel> projects = co_await deps_.projects->getAllProjects();
            for (const ProjectModel& project : projects)
                if (project.id == *target)
                    name = project.shownName(texts());
        } catch (...) {
            log(QStringLiteral("Projects not read: ") + exceptionText(std::current_exception()));
        }
        if (!alive) co_return;
    }
    // The count is the one taken when the sheet was opened, as in "Moved to Work (3)".
    say(QStringLiteral("%1 %2 (%3)").arg(texts().movedTo(), name).arg(move.count));
}

// Share --------------------------------------------------------------------------------

void HomeSelectionActions::shareSelected() { shareSelectedAsync(); }

QCoro::Task<void> HomeSelectionActions::shareSelectedAsync() {
    const LifeToken alive = guard_.token();
    const QList<VoiceNote> chosen = selectedNotes();
    if (chosen.isEmpty()) co_return;
    try {
        const QString contentType = co_await deps_.settings->getExportContentType();
        const QStringList saved = co_await deps_.shareNotes(chosen, contentType, texts());
        if (!alive) co_return;
        // Cleared only after sharing went through; an exception skips this line, so the same notes
        // stay selected for another try.
        deps_.home->clearSelection();
        if (!saved.isEmpty()) say(texts().fileSavedTo(saved.join(QStringLiteral(", "))));
    } catch (const ShareException& e) {
        if (alive) say(e.text(texts()), true);
    } catch (...) {
        if (alive) say(texts().errorSharing(loggedErrorText(texts(), std::current_exception(), QStringLiteral("[HOME] Sharing"))), true);
    }
}

// Delete -------------------------------------------------------------------------------

void HomeSelectionActions::deleteSelected() { deleteSelectedAsync(); }

QCoro::Task<void> HomeSelectionActions::deleteSelectedAsync() {
    const LifeToken alive = guard_.token();
    const HomeState& state = deps_.home->state();
    if (state.selectedNoteIds.isEmpty()) co_return;
    // Read before the question and kept, because `state` is live: what the user confirms and what
    // is then done must agree even if the view changes while the dialog is open.
    const bool trashView = state.currentProjectId == PseudoViewIds::trash;
    // Only what the user sees is deleted: a note that a filter or a search took out of the
    // list since it was selected stays where it is.
    QStringList ids;
    for (const VoiceNote& note : selectedNotes()) ids << note.id;
    const int count = int(ids.size());
    // Every selected note has left the list, so there is nothing to ask about; the invisible
    // selection is dropped.
    if (count == 0) {
        deps_.home->clearSelection();
        co_return;
    }

    bool confirmed = false;
    if (trashView)
        confirmed = co_await ask(texts().deletePermanently(), texts().deleteNotesMessage(count), texts().delete_(),
                                 kDestructive);
    else
        confirmed = co_await ask(texts().moveToTrash(), texts().moveToTrashMessage(count), texts().moveToTrash(),
                                 kAccent);
    if (!confirmed) co_return;

    HomeController* home = deps_.home;
    int deleted = 0;
    int failed = 0;
    // One at a time: the store's writes never interleave.
    for (const QString& id : ids) {
        QSet<QString> only;
        only.insert(id);
        co_await stopPlaybackOf(only);
        if (!alive) co_return;
        bool ok = false;
        if (trashView)
            ok = co_await home->permanentlyDeleteNote(id);
        else
            ok = co_await home->deleteNote(id);
        // When the page goes away midway, the notes already handled stay deleted and the remaining
        // ones are left untouched.
        if (!alive) co_return;
        if (ok) {
            ++deleted;
        } else {
            // A failure does not end the loop. Of five notes with one failing, the others are
            // still deleted and the closing message reports 4 deleted and 1 failed.
            ++failed;
            say(texts().errorDeleting(QString()), true);
        }
    }
    home->clearSelection();
    if (failed > 0)
        say(texts().deleteCompleteWithFailures(deleted, failed), true);
    else
        say(trashView ? texts().deletedNotes(deleted) : texts().movedToTrash());
}

}  // namespace quillora
