// The note page's tags (suggested by a language model or chosen in the tag dialog),
// the rewrite in a writing style and the note's task.
#include "features/note_detail/screens/note_detail_page_controller.h"

#include <QColor>
#include <QUuid>

#include "core/services/notes/note_detail_controller.h"
#include "core/helpers/share_utils.h"
#include "core/services/llm_service.h"
#include "core/widgets/snackbar_queue.h"
#include "core/services/settings/settings_service.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "core/notes/models/writing_style_texts.h"
#include "features/note_detail/screens/home_list_hooks.h"
#include "core/services/notes/locked_move_target.h"
#include "core/services/notes/note_model_work.h"
#include "core/services/notes/notes_repository.h"
#include "core/notes/repositories/tags_repository.h"
#include "core/services/notes/tasks_repository.h"
#include "core/notes/repositories/writing_style_repository.h"
#include "features/notes/widgets/writing_style_picker_rows.h"
#include "core/notes/repositories/projects_repository.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

namespace {


// The same row shape as the page's own tags(), with the usage count added for the dialogs that
// list every tag.
QVariantList tagRows(const QList<TagModel>& tags) {
    QVariantList out;
    for (const TagModel& tag : tags)
        out << QVariantMap{{"id", tag.id},
                           {"name", tag.name},
                           {"color", QColor::fromRgba(tag.colorValue()).name(QColor::HexArgb)},
                           {"usageCount", tag.usageCount}};
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Tags

void NoteDetailPageController::generateTags() { generateTagsAsync(); }

// Only proposes names: nothing is stored until the user's choice comes back through
// applySuggestedTags(). The service and controller pointers are copied to locals, because the
// model's answer can arrive after the page, and with it deps_, is gone.
QCoro::Task<void> NoteDetailPageController::generateTagsAsync() {
    const LifeToken alive = guard_.token();
    NoteModelWork* work = deps_.work;
    NoteDetailController* controller = deps_.controller;
    auto finding = providerForTranscript();
    const std::optional<LLMProvider> provider = co_await finding;
    if (!alive || !provider) co_return;
    // The names of the existing tags go along with the transcript, so the model work service knows
    // the vocabulary already in use.
    QStringList vocabulary;
    for (const TagModel& tag : state().allTags) vocabulary << tag.name;
    auto asking = work->proposeTags(controller, transcript(), vocabulary, language());
    const NoteModelWork::TagsOutcome outcome = co_await asking;
    // A failure is reported whether or not the page remains. Success opens the choice on a mounted
    // page and otherwise becomes a message, so a request the user made does not end in silence.
    if (outcome.failure) {
        report(alive, this, work, *outcome.failure);
    } else if (alive && mounted_) {
        emit tagSuggestionsRequested(tagRows(state().allTags), outcome.names);
    } else {
        // The names wait for the user's choice, which a closed page cannot ask for.
        work->tell({work->texts().closedBeforeChoice()});
    }
}

void NoteDetailPageController::applySuggestedTags(const QStringList& names) { applySuggestedTagsAsync(names); }

QCoro::Task<void> NoteDetailPageController::applySuggestedTagsAsync(QStringList names) {
    const LifeToken alive = guard_.token();
    if (names.isEmpty() || !mounted_) co_return;
    auto adding = deps_.controller->addTagsByNames(names);
    const QList<TagModel> added = co_await adding;
    if (!alive) co_return;
    // The count is that of the tags the controller returned, not of the names asked for.
    say(l10n().tagsGenerated() + QStringLiteral(" (%1)").arg(added.size()));
}

void NoteDetailPageController::openTagSelector() {
    // What the note carried before the dialog, so that leaving it without "Done" can put
    // that back and take away the tags made in it.
    QStringList original;
    for (const TagModel& tag : state().tags) original << tag.id;
    // Shared ownership matters here: a tag creation still waiting on the store keeps its own
    // session and can see that it was cancelled, even after tagSession_ has been cleared or
    // replaced by another dialog's.
    tagSession_ = std::make_shared<TagSelectorSession>(TagSelectorSession{original, {}});
    openTagSelectorAsync(original);
}

// Serves both the first opening and the refill after a tag was created. The tags are read from the
// repository each time, so a tag made a moment ago is in the list.
QCoro::Task<void> NoteDetailPageController::openTagSelectorAsync(QStringList selected) {
    const LifeToken alive = guard_.token();
    QList<TagModel> all;
    try {
        auto reading = deps_.tags->getAllTags();
        all = co_await reading;
        if (!alive) co_return;
    } catch (...) {
        if (alive) sayError(l10n().error(loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Loading the tags"))));
        co_return;
    }
    if (!alive || !mounted_) co_return;
    emit tagSelectorRequested(tagRows(all), selected);
}

void NoteDetailPageController::setTagsFromSelector(const QStringList& tagIds) { setTagsFromSelectorAsync(tagIds); }

// The list replaces the note's whole set of tags, so an id left out is a tag removed. The result
// is true only when the change was stored and the page is still alive.
QCoro::Task<bool> NoteDetailPageController::setTagsFromSelectorAsync(QStringList tagIds) {
    if (!hasNote()) co_return false;
    auto writing = deps_.tags->setTagsForNote(shownNote()->id, tagIds);
    auto storing = storeTagChange(std::move(writing));
    co_return co_await storing;
}

// The shared path for writing tags: it awaits the given change, turns a failure into a message and
// false, and reloads the tags so that the state matches the store. Callers therefore need no error
// handling of their own for the write.
QCoro::Task<bool> NoteDetailPageController::storeTagChange(QCoro::Task<void> change) {
    const LifeToken alive = guard_.token();
    try {
        co_await change;
        if (!alive) co_return false;
    } catch (...) {
        if (alive) sayError(l10n().errorSaving(loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Saving the tags"))));
        co_return false;
    }
    auto reloading = deps_.controller->reloadTags();
    co_await reloading;
    co_return alive.alive();
}

void NoteDetailPageController::createTagFromSelector(const QString& name, const QStringList& selectedIds) {
    createTagFromSelectorAsync(name, selectedIds);
}

// Creates the tag and enters it in the session, but does not link it to the note; the callers do
// that. An empty result means that no tag is to be used: the creation failed, the dialog was
// cancelled or the page has gone.
QCoro::Task<std::optional<TagModel>> NoteDetailPageController::createSelectorTag(
    QString name, std::shared_ptr<TagSelectorSession> session) {
    const LifeToken alive = guard_.token();
    try {
        auto creating = deps_.tags->createTag(name);
        const TagModel tag = co_await creating;
        if (!alive) co_return std::nullopt;
        // Has to be checked after the wait and before the id is recorded: cancelling has already
        // gone through createdIds by now and would not see an id added later.
        if (session && session->cancelled) {
            // Its dialog was left while it was stored, and took back what it knew of: this
            // one goes too, before it reaches the note.
            try {
                auto deleting = deps_.tags->deleteTagIfUnused(tag.id);
                co_await deleting;
            } catch (...) {
                Logger::print(QStringLiteral("[NoteDetail] A tag made after its dialog closed stays: ") +
                              exceptionText(std::current_exception()));
            }
            co_return std::nullopt;
        }
        // Recorded so that cancelTagSelectorAsync() can remove the tag again if the dialog is left
        // without being finished.
        if (session) session->createdIds << tag.id;
        co_return tag;
    } catch (...) {
        if (alive) sayError(l10n().tagNotCreated(name, loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Creating a tag"))));
    }
    co_return std::nullopt;
}

// The new tag is stored and linked to the note at once, while the dialog is still open. That is
// why leaving the dialog must restore the earlier set and not just drop the ticks.
QCoro::Task<void> NoteDetailPageController::createTagFromSelectorAsync(QString name, QStringList selectedIds) {
    const QString trimmed = name.trimmed();
    if (!hasNote() || trimmed.isEmpty()) co_return;
    const LifeToken alive = guard_.token();
    // The session of the moment the user asked. It is compared with tagSession_ further down to
    // tell whether the same dialog is still open after the waits.
    const std::shared_ptr<TagSelectorSession> session = tagSession_;
    auto creating = createSelectorTag(trimmed, session);
    const std::optional<TagModel> tag = co_await creating;
    if (!alive || !tag) co_return;
    auto linking = deps_.tags->addTagToNote(shownNote()->id, tag->id);
    auto storing = storeTagChange(std::move(linking));
    const bool stored = co_await storing;
    if (!stored || !mounted_) co_return;
    // The open dialog is refilled in place: the new tag listed and ticked beside the
    // ticks made so far. A dialog left meanwhile is not brought back.
    if (!session || session != tagSession_) co_return;
    // The ticks come from the dialog as they were when the user asked, and an id already among
    // them is not added twice: "a, b" with the new "c" reopens as "a, b, c".
    if (!selectedIds.contains(tag->id)) selectedIds << tag->id;
    co_await openTagSelectorAsync(selectedIds);
}

void NoteDetailPageController::finishTagSelector(const QStringList& selectedIds, const QString& typed) {
    finishTagSelectorAsync(selectedIds, typed);
}

// Returns false whenever the dialog should stay open, with the session left in place, so the user
// can try again or cancel. Only a stored selection closes it.
QCoro::Task<bool> NoteDetailPageController::finishTagSelectorAsync(QStringList selectedIds, QString typed) {
    if (!hasNote()) co_return false;
    const LifeToken alive = guard_.token();
    // A name typed but not yet created is what the user means to add: an existing tag
    // of that name (in any case) is ticked, a new one is made.
    const QString name = typed.trimmed();
    if (!name.isEmpty()) {
        std::optional<TagModel> tag;
        try {
            auto reading = deps_.tags->getAllTags();
            const QList<TagModel> existingTags = co_await reading;
            // The comparison ignores case, so typing " work " finds an existing "Work" after
            // trimming and ticks it instead of creating a second tag.
            for (const TagModel& existing : existingTags)
                if (existing.name.compare(name, Qt::CaseInsensitive) == 0) tag = existing;
            if (!alive) co_return false;
        } catch (...) {
            if (alive) sayError(l10n().tagNotCreated(name, loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Finding a tag"))));
            co_return false;
        }
        if (!tag) {
            // Created under the open session, so if storing the selection fails and the user then
            // cancels, this tag is taken back as well.
            const std::shared_ptr<TagSelectorSession> session = tagSession_;
            auto creating = createSelectorTag(name, session);
            tag = co_await creating;
        }
        // Not made: the dialog stays open with what the user typed and ticked.
        if (!alive || !tag) co_return false;
        if (!selectedIds.contains(tag->id)) selectedIds << tag->id;
    }
    const bool set = co_await setTagsFromSelectorAsync(selectedIds);
    if (!set) co_return false;
    // Dropped without being marked as cancelled, so tags made in the dialog stay. A creation still
    // under way no longer finds its session here and does not reopen the dialog.
    tagSession_.reset();
    if (mounted_) emit tagSelectorCloseRequested();
    co_return true;
}

void NoteDetailPageController::cancelTagSelector() { cancelTagSelectorAsync(); }

QCoro::Task<void> NoteDetailPageController::cancelTagSelectorAsync() {
    // The page gives up the session before anything waits, so a second cancel finds none and does
    // nothing. The cancelled mark reaches a creation that still holds the same session.
    const std::shared_ptr<TagSelectorSession> session = std::exchange(tagSession_, nullptr);
    if (session) session->cancelled = true;
    // Ticks alone never reached the store; only tags made in the dialog are taken back.
    if (!session || session->createdIds.isEmpty() || !hasNote()) co_return;
    // Both steps run as one change through storeTagChange(), so a failure in either is told to the
    // user, and the tags are reloaded only once both are done.
    auto restoring = takeBackSelectorTags(session);
    auto storing = storeTagChange(std::move(restoring));
    co_await storing;
}

// The original set is restored first, because a tag still linked to this note would count as used
// and would not be deleted. Deletion is limited to unused tags, so one that another note has
// received meanwhile stays.
QCoro::Task<void> NoteDetailPageController::takeBackSelectorTags(std::shared_ptr<TagSelectorSession> session) {
    const LifeToken alive = guard_.token();
    auto restoring = deps_.tags->setTagsForNote(shownNote()->id, session->originalIds);
    co_await restoring;
    for (const QString& id : session->createdIds) {
        if (!alive) co_return;
        auto deleting = deps_.tags->deleteTagIfUnused(id);
        co_await deleting;
    }
}

// An id that the note does not carry is ignored. The loop is left right after the call, so it does
// not go on over a list that the removal may have changed.
void NoteDetailPageController::removeTag(const QString& tagId) {
    for (const TagModel& tag : state().tags) {
        if (tag.id == tagId) {
            deps_.controller->removeTag(tag);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Rewriting in a style

void NoteDetailPageController::rewrite() { rewriteAsync(); }

// First half of a rewrite: it checks that there is a transcript and offers the styles. The user's
// choice comes back through rewriteWithStyle().
QCoro::Task<void> NoteDetailPageController::rewriteAsync() {
    if (!hasTranscript()) {
        sayError(l10n().rewriteNoTranscript());
        co_return;
    }
    const LifeToken alive = guard_.token();
    QVariantList rows;
    try {
        auto reading = deps_.styles->getStylesForPicker();
        const QList<WritingStyle> styles = co_await reading;
        if (!alive) co_return;
        rows = WritingStylePickerRows::from(styles);
    } catch (...) {
        if (alive) sayError(l10n().rewriteError(loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Loading the writing styles"))));
        co_return;
    }
    if (alive && mounted_) emit stylePickerRequested(rows);
}

void NoteDetailPageController::rewriteWithStyle(const QString& styleId) { rewriteWithStyleAsync(styleId); }

// Second half of a rewrite: the style is looked up, the target project opened, a placeholder note
// stored, and the model's text put in its place. The source note is only read, and the result
// becomes a note of its own.
QCoro::Task<void> NoteDetailPageController::rewriteWithStyleAsync(QString styleId) {
    if (!hasTranscript() || !mounted_) co_return;
    const LifeToken alive = guard_.token();
    std::optional<WritingStyle> style;
    try {
        // Only the id came back from the picker, so the styles are read again. A style that is no
        // longer among them ends the rewrite without a message.
        auto reading = deps_.styles->getStylesForPicker();
        const QList<WritingStyle> styles = co_await reading;
        for (const WritingStyle& candidate : styles)
            if (candidate.id == styleId) style = candidate;
    } catch (...) {
        if (alive) sayError(l10n().rewriteError(loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Loading the writing styles"))));
        co_return;
    }
    if (!alive || !style) co_return;
    auto finding = configuredProvider();
    const std::optional<LLMProvider> provider = co_await finding;
    if (!alive || !provider) co_return;
    // A copy, so the rewrite works from one state of the note even if the page's note changes
    // during the waits that follow.
    const VoiceNote source = *shownNote();
    // The new note goes into the source's project, and a locked one takes it sealed only:
    // a vault closed since the page opened is opened first, or nothing is written at all.
    const LockedMoveTarget::Opener opener = [this] { return unlockWithDialog(); };
    auto opening = LockedMoveTarget::open(deps_.projects, deps_.vault, source.projectId, opener);
    const bool open = co_await opening;
    if (!alive) co_return;
    if (!open) {
        say(l10n().rewriteNotSavedLocked());
        co_return;
    }
    VoiceNote placeholder;
    placeholder.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString styleIcon = style->icon;
    const QString styleName = WritingStyleTexts::name(*style, l10n());
    // The title names the style and the source: a style "Letter" with the icon "✉" and a note
    // called "Standup" give "✉ Letter: Standup". A source without a title of its own lends the
    // title the page displays.
    placeholder.title = QStringLiteral("%1 %2: %3").arg(styleIcon, styleName,
                                                        source.title && !source.title->isEmpty() ? *source.title
                                                                                                 : displayTitle());
    // Visible text for the time until the model answers, so the new note is not empty in the
    // meantime.
    placeholder.transcript = l10n().rewritingInStyle();
    placeholder.createdAt = deps_.now();
    placeholder.isTranscribed = true;
    placeholder.transcriptionProvider = QStringLiteral("rewrite");
    placeholder.projectId = source.projectId;
    // From here the rewrite is the model work service's: it is stored, or its placeholder
    // taken back, when the page has gone meanwhile.
    NoteModelWork* work = deps_.work;
    NoteDetailController* controller = deps_.controller;
    auto inserting = work->storePlaceholder(placeholder);
    // A value here means that the placeholder was refused and carries the reason; an empty
    // optional means it is stored. Without it there is no note to write into, so the model is not
    // asked.
    const std::optional<NoteModelWork::Told> refused = co_await inserting;
    if (refused) {
        report(alive, this, work, *refused);
        co_return;
    }
    if (alive) say(l10n().rewritingInStyle());
    // Gathers all the model needs by value, so the request does not depend on the page while it
    // runs.
    const NoteModelWork::RewriteRequest request{*source.transcript, style->outputLanguage, source.transcriptionLanguage,
                                                style->contextText, style->stylePrompt};
    auto rewriting = work->rewrite(controller, placeholder.id, request);
    const NoteModelWork::RewriteOutcome outcome = co_await rewriting;
    // The outcome is reported in either case, with the token telling whether the page can still
    // show it. The result dialog needs both a text and a mounted page.
    report(alive, this, work, outcome.told);
    if (outcome.text && alive && mounted_) emit rewriteResultRequested(*outcome.text, styleIcon, styleName);
}

// ---------------------------------------------------------------------------------------
// The task

void NoteDetailPageController::createTask() { createTaskAsync(); }

// Proposes a task and opens the dialog; nothing is stored before confirmTask(). A note has at most
// one task here, so an existing one ends the request before the model is asked.
QCoro::Task<void> NoteDetailPageController::createTaskAsync() {
    if (!hasTranscript()) {
        sayError(l10n().noTranscriptForTask());
        co_return;
    }
    const LifeToken alive = guard_.token();
    const QString noteId = shownNote()->id;
    try {
        // Asks the store and not the page's state, which may not hold a task added elsewhere since
        // it was loaded.
        auto reading = deps_.tasks->getTaskForNote(noteId);
        const std::optional<Task> existing = co_await reading;
        if (!alive) co_return;
        if (existing) {
            sayError(l10n().taskAlreadyExists());
            co_return;
        }
    } catch (...) {
        if (alive) sayError(l10n().errorCreatingTask(loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[TASK] Checking for an existing task"))));
        co_return;
    }
    if (!mounted_) co_return;
    // Set only after the checks have passed and cleared as soon as the answer is there, before any
    // of the outcomes below returns, so the progress display does not outlast the search.
    taskProgress_ = true;
    emit changed();
    NoteModelWork* work = deps_.work;
    auto searching = work->searchTask(transcript());
    const NoteModelWork::TaskSearch search = co_await searching;
    // With the page gone, neither the progress flag nor a signal may be touched; the message goes
    // through the service pointer copied before the wait.
    if (!alive) {
        // Told even when the page has gone: the user started it and waited.
        work->tell(search.failure.value_or(NoteModelWork::Told{work->texts().closedBeforeChoice()}));
        co_return;
    }
    taskProgress_ = false;
    emit changed();
    if (search.failure) {
        report(alive, this, work, *search.failure);
        co_return;
    }
    if (!mounted_) {
        Logger::print(QStringLiteral("[TASK] Widget not mounted after generation"));
        work->tell({work->texts().closedBeforeChoice()});
        co_return;
    }
    ParsedTask proposal = search.proposal;
    // The dialog opens empty when no task came back, and says why, so that an unanswered
    // model is not mistaken for a note without a task.
    QString notice, noticeKind;
    // A failed answer takes precedence over a missing task: if the model gave an unusable answer
    // and no task, the notice is the error and not the "none found" text. With a task and no
    // failure, both strings stay empty.
    if (proposal.failedAnswer) {
        notice = l10n().taskNotSuggested(proposal.failedAnswer->errorText(l10n()));
        noticeKind = QStringLiteral("error");
    } else if (!proposal.hasTask) {
        notice = l10n().taskNoneFound();
        noticeKind = QStringLiteral("info");
    }
    if (!proposal.hasTask) {
        Logger::print(QStringLiteral("[TASK] No task found by AI, showing empty dialog for manual creation"));
        // Replaces the whole proposal, so notes or a due date that came without a task do not
        // reach the dialog.
        proposal = ParsedTask{.hasTask = true, .title = QString()};
    }
    QVariantMap map{{"title", proposal.title.value_or(QString())},
                    {"notes", proposal.notes.value_or(QString())},
                    {"notice", notice},
                    {"noticeKind", noticeKind}};
    // The key is left out when there is no date, so the dialog can tell "no due date" from a date.
    if (proposal.dueDate) map.insert(QStringLiteral("dueDate"), *proposal.dueDate);
    emit taskDialogRequested(QStringLiteral("create"), map);
}

// Fills the same dialog from the stored task. It sends no notice keys, since no model was asked.
void NoteDetailPageController::editTask() {
    const auto& task = state().task;
    if (!task || !mounted_) return;
    QVariantMap map{{"title", task->title}, {"notes", task->notes.value_or(QString())}};
    if (task->dueDate) map.insert(QStringLiteral("dueDate"), *task->dueDate);
    emit taskDialogRequested(QStringLiteral("edit"), map);
}

// Turns the dialog's loose values into optionals: an undefined, null or empty note text means no
// notes, and a value that does not convert to a valid date means no due date.
void NoteDetailPageController::confirmTask(const QString& title, const QVariant& notes, const QVariant& dueDate) {
    std::optional<QString> notesText;
    if (notes.isValid() && !notes.isNull() && !notes.toString().isEmpty()) notesText = notes.toString();
    std::optional<QDateTime> due;
    if (dueDate.isValid() && !dueDate.isNull() && dueDate.toDateTime().isValid()) due = dueDate.toDateTime();
    confirmTaskAsync(title, notesText, due);
}

QCoro::Task<void> NoteDetailPageController::confirmTaskAsync(QString title, std::optional<QString> notes,
                                                             std::optional<QDateTime> dueDate) {
    if (!hasNote() || !mounted_) co_return;
    const LifeToken alive = guard_.token();
    // Copied before the first wait, because reloading fills the state with the task just saved.
    // The copy still tells an update from a creation when the error or success message is chosen.
    const std::optional<Task> existing = state().task;
    try {
        if (existing) {
            auto updating = deps_.tasks->updateTask(existing->id, title, notes, dueDate);
            co_await updating;
        } else {
            auto creating = deps_.tasks->createTask(shownNote()->id, title, notes, dueDate);
            co_await creating;
        }
    } catch (...) {
        if (!alive) co_return;
        const QString failure = loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[TASK] Saving the task"));
        sayError(existing ? l10n().errorSaving(failure) : l10n().errorCreatingTask(failure));
        co_return;
    }
    auto reloading = deps_.controller->reloadTask();
    co_await reloading;
    if (deps_.home) {
        auto refreshing = deps_.home->refreshTaskHighlights();
        co_await refreshing;
    }
    if (alive) say(existing ? l10n().taskUpdated() : l10n().taskCreated());
}

// Only asks for confirmation, and only when there is a task; the deletion itself is started by
// confirmDeleteTask().
void NoteDetailPageController::deleteTask() {
    if (hasTask()) emit confirmDeleteTaskRequested();
}

void NoteDetailPageController::confirmDeleteTask() { confirmDeleteTaskAsync(); }

QCoro::Task<void> NoteDetailPageController::confirmDeleteTaskAsync() {
    const LifeToken alive = guard_.token();
    auto deleting = deps_.controller->deleteTask();
    const bool deleted = co_await deleting;
    // A deletion that did not succeed ends here, so neither the list is refreshed nor success
    // announced.
    if (!deleted || !alive || !mounted_) co_return;
    // The highlights in the list are refreshed after the deletion, so they are worked out without
    // the deleted task.
    if (deps_.home) {
        auto refreshing = deps_.home->refreshTaskHighlights();
        co_await refreshing;
        if (!alive) co_return;
    }
    if (alive) say(l10n().deleted());
}

void NoteDetailPageController::toggleTaskComplete() { toggleTaskCompleteAsync(); }

// The direction is decided once, from the state before the wait. Reopening is silent, while
// completing shows a message with an undo action.
QCoro::Task<void> NoteDetailPageController::toggleTaskCompleteAsync() {
    const auto& task = state().task;
    if (!task) co_return;
    const LifeToken alive = guard_.token();
    if (task->isCompleted) {
        auto reopening = deps_.controller->uncompleteTask();
        co_await reopening;
        if (!alive) co_return;
        co_return;
    }
    auto completing = deps_.controller->completeTask();
    const bool completed = co_await completing;
    if (!completed || !alive || !mounted_) co_return;
    say(l10n().taskCompleted(), QStringLiteral("success"), l10n().undo());
}

// Reverses a completion by the same controller call that toggling a completed task uses.
void NoteDetailPageController::undoTaskComplete() { deps_.controller->uncompleteTask(); }

}  // namespace quillora
