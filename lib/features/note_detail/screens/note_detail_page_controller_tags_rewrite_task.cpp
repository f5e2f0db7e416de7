// The note page's edits of title, summary and transcript, and the operations that ask
// a language model: summary and title, tags, rewriting in a style and the task.
#include "features/note_detail/screens/note_detail_page_controller.h"

#include <QColor>
#include <QUuid>

#include "core/providers/note_detail_controller.h"
#include "core/helpers/share_utils.h"
#include "core/services/llm_service.h"
#include "core/widgets/snackbar_queue.h"
#include "core/services/settings/settings_service.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "features/notes/models/writing_style_texts.h"
#include "features/note_detail/screens/home_list_hooks.h"
#include "features/notes/services/locked_move_target.h"
#include "features/notes/services/note_model_work.h"
#include "features/notes/services/notes_repository.h"
#include "features/notes/services/tags_repository.h"
#include "features/notes/services/tasks_repository.h"
#include "features/notes/services/writing_style_repository.h"
#include "features/notes/widgets/writing_style_picker_rows.h"
#include "features/notes/services/projects_repository.h"
#include "l10n/shown_error_text.h"

namespace quillora {

namespace {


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
// Editing

// What differs between the three edit fields; starting, cancelling and saving are one
// path for all of them.
struct NoteDetailPageController::EditPath {
    QString NoteDetailPageController::*field;
    QString (*stored)(const NoteDetailPageController& page);
    void (NoteDetailController::*setEditing)(bool editing);
    QCoro::Task<bool> (NoteDetailController::*save)(QString text);
    QString (*savedText)(const L10n& l10n);
    QString (*failedText)(const L10n& l10n);
    // The summary and the transcript refill their fields when editing starts, because the
    // stored text may have changed (a summary arriving) since the page last filled them.
    bool refillsOnStart;
    // The title's field shows the trimmed text once it is stored.
    bool showsStoredText;
};

const NoteDetailPageController::EditPath& NoteDetailPageController::editPath(EditableField field) {
    using Page = NoteDetailPageController;
    static const EditPath title{
        &Page::titleField_, [](const Page& page) { return page.shownNote()->title.value_or(QString()); },
        &NoteDetailController::setEditing, &NoteDetailController::saveTitle,
        [](const L10n& l10n) { return l10n.titleSaved(); }, [](const L10n& l10n) { return l10n.errorSaving(QString()); },
        false, true};
    static const EditPath summary{
        &Page::summaryField_, [](const Page& page) { return page.summary(); },
        &NoteDetailController::setEditingSummary, &NoteDetailController::saveSummary,
        [](const L10n& l10n) { return l10n.saved(); }, [](const L10n& l10n) { return l10n.error(QString()); },
        true, false};
    static const EditPath transcript{
        &Page::transcriptField_, [](const Page& page) { return page.transcript(); },
        &NoteDetailController::setEditingTranscript, &NoteDetailController::saveTranscript,
        [](const L10n& l10n) { return l10n.transcriptSaved(); }, [](const L10n& l10n) { return l10n.error(QString()); },
        true, false};
    switch (field) {
    case EditableField::summary: return summary;
    case EditableField::transcript: return transcript;
    case EditableField::title: break;
    }
    return title;
}

void NoteDetailPageController::startTitleEdit() { startFieldEdit(EditableField::title); }
void NoteDetailPageController::cancelTitleEdit() { cancelFieldEdit(EditableField::title); }
void NoteDetailPageController::saveTitle() { saveFieldAsync(EditableField::title); }
void NoteDetailPageController::startSummaryEdit() { startFieldEdit(EditableField::summary); }
void NoteDetailPageController::cancelSummaryEdit() { cancelFieldEdit(EditableField::summary); }
void NoteDetailPageController::saveSummary() { saveFieldAsync(EditableField::summary); }
void NoteDetailPageController::startTranscriptEdit() { startFieldEdit(EditableField::transcript); }
void NoteDetailPageController::cancelTranscriptEdit() { cancelFieldEdit(EditableField::transcript); }
void NoteDetailPageController::saveTranscript() { saveFieldAsync(EditableField::transcript); }

void NoteDetailPageController::refillField(EditableField field) {
    refillFields(field == EditableField::title, field == EditableField::transcript,
                 field == EditableField::summary);
}

void NoteDetailPageController::setFieldEditing(EditableField field, bool editing) {
    (deps_.controller->*editPath(field).setEditing)(editing);
}

void NoteDetailPageController::startFieldEdit(EditableField field) {
    if (editPath(field).refillsOnStart) refillField(field);
    setFieldEditing(field, true);
}

void NoteDetailPageController::cancelFieldEdit(EditableField field) {
    refillField(field);
    setFieldEditing(field, false);
}

QCoro::Task<void> NoteDetailPageController::saveFieldAsync(EditableField field) {
    if (!hasNote()) co_return;
    const LifeToken alive = guard_.token();
    const EditPath& path = editPath(field);
    const QString text = (this->*path.field).trimmed();
    if (text == path.stored(*this)) {
        setFieldEditing(field, false);
        co_return;
    }
    auto saving = (deps_.controller->*path.save)(text);
    const bool saved = co_await saving;
    if (!alive) co_return;
    if (!saved) {
        sayError(path.failedText(l10n()));
        co_return;
    }
    if (path.showsStoredText) {
        this->*path.field = text;
        emit fieldsChanged();
    }
    say(path.savedText(l10n()));
}

void NoteDetailPageController::copySummary() {
    if (!hasSummary()) return;
    if (deps_.copyText) deps_.copyText(summary());
    say(l10n().copiedToClipboard());
}

void NoteDetailPageController::copyTranscript() {
    if (!hasTranscript()) return;
    if (deps_.copyText) deps_.copyText(transcript());
    say(l10n().transcriptCopied());
}

void NoteDetailPageController::copyText(const QString& text) {
    if (deps_.copyText) deps_.copyText(text);
    if (!mounted_) return;
    // A short confirmation: the sheet it came from is still open.
    const QString copied = l10n().rewriteCopied();
    emit message(copied, QStringLiteral("info"), QString());
    if (deps_.snackbars) deps_.snackbars->show({copied, QStringLiteral("info"), 1000, {}, {}, {}});
}

void NoteDetailPageController::shareText(const QString& text) {
    [](QString text, LifeToken alive, NoteDetailPageController* self) -> QCoro::Task<void> {
        try {
            co_await ShareUtils::shareText(text, QString());
            if (alive) self->say(self->l10n().copiedToClipboard());
        } catch (...) {
            if (alive) self->sayError(self->l10n().errorSharing(loggedErrorText(self->l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Sharing the text"))));
        }
    }(text, guard_.token(), this);
}

QCoro::Task<std::optional<LLMProvider>> NoteDetailPageController::configuredProvider() {
    const LifeToken alive = guard_.token();
    auto finding = deps_.work->availableProvider();
    const std::optional<LLMProvider> provider = co_await finding;
    if (!alive) co_return std::nullopt;
    if (!provider) sayError(l10n().configureLlmApiKey());
    co_return provider;
}

QCoro::Task<std::optional<LLMProvider>> NoteDetailPageController::providerForTranscript() {
    if (!hasTranscript()) {
        sayError(l10n().transcribeFirst());
        co_return std::nullopt;
    }
    auto finding = configuredProvider();
    co_return co_await finding;
}

void NoteDetailPageController::report(const LifeToken& alive, NoteDetailPageController* page, NoteModelWork* work,
                                      const NoteModelWork::Told& told) {
    if (alive && page->mounted_)
        page->say(told.text, told.kind);
    else
        work->tell(told);
}

// ---------------------------------------------------------------------------------------
// Summary and title

void NoteDetailPageController::summarize() { summarizeAsync(); }

// The work itself belongs to the model work service: it stores the summary and the title
// when the page has gone meanwhile, and this coroutine only follows it.
QCoro::Task<void> NoteDetailPageController::summarizeAsync() {
    const LifeToken alive = guard_.token();
    NoteModelWork* work = deps_.work;
    NoteDetailController* controller = deps_.controller;
    auto finding = providerForTranscript();
    const std::optional<LLMProvider> provider = co_await finding;
    if (!alive || !provider) co_return;
    const NoteModelWork::SummaryRequest request{transcript(), language(),
                                                state().project ? state().project->context : std::nullopt, *provider};
    auto asking = work->summarize(controller, request);
    const NoteModelWork::SummaryOutcome outcome = co_await asking;
    if (alive && mounted_ && outcome.summary) {
        summaryField_ = *outcome.summary;
        emit fieldsChanged();
    }
    report(alive, this, work, outcome.told);
    if (outcome.complete) titleAfterSummary(alive, this, work, controller, request.transcript, request.language);
}

QCoro::Task<void> NoteDetailPageController::titleAfterSummary(LifeToken alive, NoteDetailPageController* page,
                                                              NoteModelWork* work, NoteDetailController* controller,
                                                              QString transcript, QString language) {
    auto titling = work->autoTitle(controller, transcript, language);
    const std::optional<QString> title = co_await titling;
    if (!title || !alive || !page->mounted_) co_return;
    page->titleField_ = *title;
    emit page->fieldsChanged();
}

// ---------------------------------------------------------------------------------------
// Tags

void NoteDetailPageController::generateTags() { generateTagsAsync(); }

QCoro::Task<void> NoteDetailPageController::generateTagsAsync() {
    const LifeToken alive = guard_.token();
    NoteModelWork* work = deps_.work;
    NoteDetailController* controller = deps_.controller;
    auto finding = providerForTranscript();
    const std::optional<LLMProvider> provider = co_await finding;
    if (!alive || !provider) co_return;
    QStringList vocabulary;
    for (const TagModel& tag : state().allTags) vocabulary << tag.name;
    auto asking = work->proposeTags(controller, transcript(), vocabulary, language());
    const NoteModelWork::TagsOutcome outcome = co_await asking;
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
    say(l10n().tagsGenerated() + QStringLiteral(" (%1)").arg(added.size()));
}

void NoteDetailPageController::openTagSelector() {
    // What the note carried before the dialog, so that leaving it without "Done" can put
    // that back and take away the tags made in it.
    QStringList original;
    for (const TagModel& tag : state().tags) original << tag.id;
    tagSession_ = std::make_shared<TagSelectorSession>(TagSelectorSession{original, {}});
    openTagSelectorAsync(original);
}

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

QCoro::Task<bool> NoteDetailPageController::setTagsFromSelectorAsync(QStringList tagIds) {
    if (!hasNote()) co_return false;
    auto writing = deps_.tags->setTagsForNote(shownNote()->id, tagIds);
    auto storing = storeTagChange(std::move(writing));
    co_return co_await storing;
}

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

QCoro::Task<std::optional<TagModel>> NoteDetailPageController::createSelectorTag(
    QString name, std::shared_ptr<TagSelectorSession> session) {
    const LifeToken alive = guard_.token();
    try {
        auto creating = deps_.tags->createTag(name);
        const TagModel tag = co_await creating;
        if (!alive) co_return std::nullopt;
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
        if (session) session->createdIds << tag.id;
        co_return tag;
    } catch (...) {
        if (alive) sayError(l10n().tagNotCreated(name, loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Creating a tag"))));
    }
    co_return std::nullopt;
}

QCoro::Task<void> NoteDetailPageController::createTagFromSelectorAsync(QString name, QStringList selectedIds) {
    const QString trimmed = name.trimmed();
    if (!hasNote() || trimmed.isEmpty()) co_return;
    const LifeToken alive = guard_.token();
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
    if (!selectedIds.contains(tag->id)) selectedIds << tag->id;
    co_await openTagSelectorAsync(selectedIds);
}

void NoteDetailPageController::finishTagSelector(const QStringList& selectedIds, const QString& typed) {
    finishTagSelectorAsync(selectedIds, typed);
}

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
            for (const TagModel& existing : existingTags)
                if (existing.name.compare(name, Qt::CaseInsensitive) == 0) tag = existing;
            if (!alive) co_return false;
        } catch (...) {
            if (alive) sayError(l10n().tagNotCreated(name, loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Finding a tag"))));
            co_return false;
        }
        if (!tag) {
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
    tagSession_.reset();
    if (mounted_) emit tagSelectorCloseRequested();
    co_return true;
}

void NoteDetailPageController::cancelTagSelector() { cancelTagSelectorAsync(); }

QCoro::Task<void> NoteDetailPageController::cancelTagSelectorAsync() {
    const std::shared_ptr<TagSelectorSession> session = std::exchange(tagSession_, nullptr);
    if (session) session->cancelled = true;
    // Ticks alone never reached the store; only tags made in the dialog are taken back.
    if (!session || session->createdIds.isEmpty() || !hasNote()) co_return;
    auto restoring = takeBackSelectorTags(session);
    auto storing = storeTagChange(std::move(restoring));
    co_await storing;
}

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

QCoro::Task<void> NoteDetailPageController::rewriteWithStyleAsync(QString styleId) {
    if (!hasTranscript() || !mounted_) co_return;
    const LifeToken alive = guard_.token();
    std::optional<WritingStyle> style;
    try {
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
    placeholder.title = QStringLiteral("%1 %2: %3").arg(styleIcon, styleName,
                                                        source.title && !source.title->isEmpty() ? *source.title
                                                                                                 : displayTitle());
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
    const std::optional<NoteModelWork::Told> refused = co_await inserting;
    if (refused) {
        report(alive, this, work, *refused);
        co_return;
    }
    if (alive) say(l10n().rewritingInStyle());
    const NoteModelWork::RewriteRequest request{*source.transcript, style->outputLanguage, source.transcriptionLanguage,
                                                style->contextText, style->stylePrompt};
    auto rewriting = work->rewrite(controller, placeholder.id, request);
    const NoteModelWork::RewriteOutcome outcome = co_await rewriting;
    report(alive, this, work, outcome.told);
    if (outcome.text && alive && mounted_) emit rewriteResultRequested(*outcome.text, styleIcon, styleName);
}

// ---------------------------------------------------------------------------------------
// The task

void NoteDetailPageController::createTask() { createTaskAsync(); }

QCoro::Task<void> NoteDetailPageController::createTaskAsync() {
    if (!hasTranscript()) {
        sayError(l10n().noTranscriptForTask());
        co_return;
    }
    const LifeToken alive = guard_.token();
    const QString noteId = shownNote()->id;
    try {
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
    taskProgress_ = true;
    emit changed();
    NoteModelWork* work = deps_.work;
    auto searching = work->searchTask(transcript());
    const NoteModelWork::TaskSearch search = co_await searching;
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
    if (proposal.failedAnswer) {
        notice = l10n().taskNotSuggested(proposal.failedAnswer->errorText(l10n()));
        noticeKind = QStringLiteral("error");
    } else if (!proposal.hasTask) {
        notice = l10n().taskNoneFound();
        noticeKind = QStringLiteral("info");
    }
    if (!proposal.hasTask) {
        Logger::print(QStringLiteral("[TASK] No task found by AI, showing empty dialog for manual creation"));
        proposal = ParsedTask{true, QString(), std::nullopt, std::nullopt};
    }
    QVariantMap map{{"title", proposal.title.value_or(QString())},
                    {"notes", proposal.notes.value_or(QString())},
                    {"notice", notice},
                    {"noticeKind", noticeKind}};
    if (proposal.dueDate) map.insert(QStringLiteral("dueDate"), *proposal.dueDate);
    emit taskDialogRequested(QStringLiteral("create"), map);
}

void NoteDetailPageController::editTask() {
    const auto& task = state().task;
    if (!task || !mounted_) return;
    QVariantMap map{{"title", task->title}, {"notes", task->notes.value_or(QString())}};
    if (task->dueDate) map.insert(QStringLiteral("dueDate"), *task->dueDate);
    emit taskDialogRequested(QStringLiteral("edit"), map);
}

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

void NoteDetailPageController::deleteTask() {
    if (hasTask()) emit confirmDeleteTaskRequested();
}

void NoteDetailPageController::confirmDeleteTask() { confirmDeleteTaskAsync(); }

QCoro::Task<void> NoteDetailPageController::confirmDeleteTaskAsync() {
    const LifeToken alive = guard_.token();
    auto deleting = deps_.controller->deleteTask();
    const bool deleted = co_await deleting;
    if (!deleted || !alive || !mounted_) co_return;
    if (deps_.home) {
        auto refreshing = deps_.home->refreshTaskHighlights();
        co_await refreshing;
        if (!alive) co_return;
    }
    if (alive) say(l10n().deleted());
}

void NoteDetailPageController::toggleTaskComplete() { toggleTaskCompleteAsync(); }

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

void NoteDetailPageController::undoTaskComplete() { deps_.controller->uncompleteTask(); }

}  // namespace quillora
