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
#include "features/notes/services/notes_repository.h"
#include "features/notes/services/tags_repository.h"
#include "features/notes/services/tasks_repository.h"
#include "features/notes/services/writing_style_repository.h"
#include "features/notes/widgets/writing_style_picker_rows.h"
#include "features/notes/services/projects_repository.h"
#include "l10n/shown_error_text.h"

namespace quillora {

namespace {


// Names a model for the completion message when an answer carries no model name of its own, as
// summarizeWith does with value_or.
QString fallbackModelLabel(LLMProvider provider) {
    switch (provider) {
    case LLMProvider::anthropic:
        return QStringLiteral("Claude 3.5 Haiku");
    case LLMProvider::openai:
        return QStringLiteral("GPT-4o Mini");
    case LLMProvider::gemini:
        return QStringLiteral("Gemini 2.0 Flash");
    case LLMProvider::groq:
        return QStringLiteral("Llama 3.3 70B");
    }
    // Reached only for a value outside the cases above. The switch has no default label, so a
    // compiler can warn when a provider is added without a label here.
    return QString();
}

// Turns tags into plain maps that a signal can carry to the page's dialogs. The colour goes out as
// text with the alpha first: a colorValue of 0xFF336699 becomes "#ff336699".
QVariantList tagRows(const QList<TagModel>& tags) {
    QVariantList out;
    for (const TagModel& tag : tags)
        out << QVariantMap{{"id", tag.id},
                           {"name", tag.name},
                           {"color", QColor::fromRgba(tag.colorValue()).name(QColor::HexArgb)},
                           {"usageCount", tag.usageCount}};
    return out;
}

// Matches the straight double and single quote only; typographic quotes are left in a title.
bool isQuote(QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); }

}  // namespace

// Moves an index in from each end over quote characters, so nested and unpaired quotes go too. For
// "'Plan'" inside double quotes the trimmed text has 8 characters, start stops at 2 and end at 6,
// and mid(2, 4) gives Plan.
QString NoteDetailPageController::stripTitleQuotes(const QString& text) {
    QString title = text.trimmed();
    qsizetype start = 0;
    while (start < title.size() && isQuote(title[start])) ++start;
    // The second loop stops at start, so a text made of quotes alone gives an empty string and
    // never a negative length.
    qsizetype end = title.size();
    while (end > start && isQuote(title[end - 1])) --end;
    return title.mid(start, end - start);
}

// ---------------------------------------------------------------------------------------
// Editing

// What differs between the three edit fields; starting, cancelling and saving are one
// path for all of them.
struct NoteDetailPageController::EditPath {
    // The page member that holds the text being edited, as a pointer to member so that
    // saveFieldAsync can both read it and write it back.
    QString NoteDetailPageController::*field;
    // Reads the text the field is compared with before saving. The title's version dereferences
    // shownNote(), so a note must be present when this is called.
    QString (*stored)(const NoteDetailPageController& page);
    void (NoteDetailController::*setEditing)(bool editing);
    // Stores the text; a result of false makes saveFieldAsync show failedText instead of
    // savedText.
    QCoro::Task<bool> (NoteDetailController::*save)(QString text);
    QString (*savedText)(const L10n& l10n);
    QString (*failedText)(const L10n& l10n);
    // The summary and the transcript refill their fields when editing starts, because the
    // stored text may have changed (a summary arriving) since the page last filled them.
    bool refillsOnStart;
    // The title's field shows the trimmed text once it is stored.
    bool showsStoredText;
};

// The three tables are function statics, built once on first use and never destroyed while the
// page works, so a reference to one stays valid across a co_await. The lambdas capture nothing,
// which is what lets them convert to the plain function pointers of EditPath.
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
    // The title leaves the switch here and shares the final return, so the function returns a
    // reference on every path.
    case EditableField::title: break;
    }
    return title;
}

// These entry points start a shared path with their field. The saving ones drop the returned task:
// a QCoro task begins to run when it is called and goes on to its end without its task object, so
// nobody has to await it.
void NoteDetailPageController::startTitleEdit() { startFieldEdit(EditableField::title); }
void NoteDetailPageController::cancelTitleEdit() { cancelFieldEdit(EditableField::title); }
void NoteDetailPageController::saveTitle() { saveFieldAsync(EditableField::title); }
void NoteDetailPageController::startSummaryEdit() { startFieldEdit(EditableField::summary); }
void NoteDetailPageController::cancelSummaryEdit() { cancelFieldEdit(EditableField::summary); }
void NoteDetailPageController::saveSummary() { saveFieldAsync(EditableField::summary); }
void NoteDetailPageController::startTranscriptEdit() { startFieldEdit(EditableField::transcript); }
void NoteDetailPageController::cancelTranscriptEdit() { cancelFieldEdit(EditableField::transcript); }
void NoteDetailPageController::saveTranscript() { saveFieldAsync(EditableField::transcript); }

// refillFields takes three flags in the order title, transcript, summary, which is not the order
// of the edit tables above. For the summary the call is (false, false, true); swapped flags would
// compile and overwrite another field.
void NoteDetailPageController::refillField(EditableField field) {
    refillFields(field == EditableField::title, field == EditableField::transcript,
                 field == EditableField::summary);
}

void NoteDetailPageController::setFieldEditing(EditableField field, bool editing) {
    (deps_.controller->*editPath(field).setEditing)(editing);
}

void NoteDetailPageController::startFieldEdit(EditableField field) {
    // The refill comes before the editing flag is raised, so the editor opens on the stored text
    // and not on what the page last filled in.
    if (editPath(field).refillsOnStart) refillField(field);
    setFieldEditing(field, true);
}

void NoteDetailPageController::cancelFieldEdit(EditableField field) {
    // Cancelling refills whatever refillsOnStart says, because the typed text has to be replaced
    // by the stored one for the title as well.
    refillField(field);
    setFieldEditing(field, false);
}

// Saves one field through its EditPath. The trimmed text is compared with the stored one first,
// then written, and the user is told how it went.
QCoro::Task<void> NoteDetailPageController::saveFieldAsync(EditableField field) {
    if (!hasNote()) co_return;
    // The coroutine keeps its own share of this flag, which therefore outlives the page object.
    // After each co_await it must be read before any member is touched, since the page may have
    // been destroyed during the wait.
    auto alive = alive_;
    const EditPath& path = editPath(field);
    const QString text = (this->*path.field).trimmed();
    // Unchanged text skips the store and its message and only leaves edit mode. With "Plan"
    // stored, a field reading " Plan " trims to the same text and ends here.
    if (text == path.stored(*this)) {
        setFieldEditing(field, false);
        co_return;
    }
    auto saving = (deps_.controller->*path.save)(text);
    const bool saved = co_await saving;
    if (!*alive) co_return;
    // The field keeps what was typed when the store refuses it, so the user can try again without
    // losing the text.
    if (!saved) {
        sayError(path.failedText(l10n()));
        co_return;
    }
    if (path.showsStoredText) {
        // The page shows the trimmed form that was stored, and fieldsChanged makes the bindings
        // read the field again.
        this->*path.field = text;
        emit fieldsChanged();
    }
    say(path.savedText(l10n()));
}

void NoteDetailPageController::copySummary() {
    // Without a summary nothing is copied and no message appears.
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
    // The copy itself is made even when the page is no longer mounted; only the confirmation
    // depends on it.
    if (!mounted_) return;
    // A short confirmation: the sheet it came from is still open.
    const QString copied = l10n().rewriteCopied();
    emit message(copied, QStringLiteral("info"), QString());
    if (deps_.snackbars) deps_.snackbars->show({copied, QStringLiteral("info"), 1000, {}, {}, {}});
}

void NoteDetailPageController::shareText(const QString& text) {
    auto alive = alive_;
    // The lambda captures nothing and takes its values as parameters, because a coroutine copies
    // parameters into its own frame. Captures would live in the temporary closure, which is
    // destroyed when this statement ends, while the share may still be waiting.
    [](QString text, std::shared_ptr<bool> alive, QPointer<NoteDetailPageController> self) -> QCoro::Task<void> {
        try {
            co_await ShareUtils::shareText(text, QString());
        } catch (...) {
            if (*alive && self) self->sayError(self->l10n().errorSharing(loggedErrorText(self->l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Sharing the text"))));
        }
    }(text, alive, QPointer<NoteDetailPageController>(this));
}

// An empty result has two causes: the page went away during the lookup, which is silent, or no
// provider is available, which has already been reported. Callers therefore just stop and add no
// message of their own.
QCoro::Task<std::optional<LLMProvider>> NoteDetailPageController::configuredProvider() {
    auto alive = alive_;
    auto finding = deps_.llm->getAvailableProvider();
    const std::optional<LLMProvider> provider = co_await finding;
    if (!*alive) co_return std::nullopt;
    if (!provider) sayError(l10n().configureLlmApiKey());
    co_return provider;
}

// The shared frame for summaries and tags: it checks for a transcript, finds a provider, raises
// the given busy flag, runs the step and lowers the flag again. The step brings the model call and
// what is done with its answer.
QCoro::Task<void> NoteDetailPageController::askAboutTranscript(void (NoteDetailController::*busy)(bool),
                                                               TranscriptStep step) {
    if (!hasTranscript()) {
        sayError(l10n().transcribeFirst());
        co_return;
    }
    auto alive = alive_;
    // Taken before the first wait so that the busy flag can still be lowered after the page has
    // gone. The controller therefore has to outlive this coroutine.
    NoteDetailController* controller = deps_.controller;
    auto finding = configuredProvider();
    const std::optional<LLMProvider> provider = co_await finding;
    // Leaving here is before the busy flag is raised, so there is nothing to undo. Nothing
    // suspends between this check and the call of the step, so the step starts on a living page.
    if (!*alive || !provider) co_return;
    (controller->*busy)(true);
    try {
        auto asking = (this->*step)(*provider, alive, controller);
        co_await asking;
    } catch (...) {
        // The exception ends here and is not passed on, so control always reaches the line after
        // the block that lowers the busy flag.
        if (*alive) sayError(l10n().error(loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Asking the model about the transcript"))));
    }
    (controller->*busy)(false);
}

// ---------------------------------------------------------------------------------------
// Summary and title

void NoteDetailPageController::summarize() { summarizeAsync(); }

QCoro::Task<void> NoteDetailPageController::summarizeAsync() {
    constexpr TranscriptStep step = &NoteDetailPageController::summarizeWith;
    auto asking = askAboutTranscript(&NoteDetailController::setSummarizing, step);
    co_await asking;
}

// Runs on after the page has gone: the summary is stored all the same.
QCoro::Task<void> NoteDetailPageController::summarizeWith(LLMProvider provider, std::shared_ptr<bool> alive,
                                                          NoteDetailController* controller) {
    // Copied before the wait, so that the title is later generated from the same text that was
    // summarized, even if the transcript is edited in between.
    const QString text = transcript();
    // A note without a project, or a project without a context, gives an empty optional, and the
    // model is asked without extra context.
    const std::optional<QString> context = state().project ? state().project->context : std::nullopt;
    auto asking = deps_.llm->summarize(text, language(), context);
    const LLMResponse answer = co_await asking;
    // An answer without text stores nothing, so an earlier summary stays. The answer's own error
    // is preferred to the general message.
    if (!answer.hasText()) {
        if (*alive) sayError(l10n().error(answer.errorMessage() ? answer.errorText(l10n()) : l10n().unknownError()));
        co_return;
    }
    // Stored even when the page has gone meanwhile.
    auto saving = controller->saveSummary(*answer.content());
    const bool saved = co_await saving;
    // From here on the work concerns the page alone: its field, its messages and the title.
    if (!*alive) co_return;
    if (mounted_) {
        summaryField_ = answer.content()->trimmed();
        emit fieldsChanged();
    }
    // A false result still counts as success when the controller's note already holds the trimmed
    // summary, since what the user asked for is then in place. Only when both tests fail is a
    // saving error shown.
    if (saved || controller->state().note->summary == answer.content()->trimmed()) {
        say(l10n().summarizationComplete(answer.modelName().value_or(fallbackModelLabel(provider))));
        // Started but not awaited: the summary's busy flag drops without waiting for the second
        // model call, and a failure there cannot turn the finished summary into an error.
        maybeAutoGenerateTitle(text);
    } else {
        sayError(l10n().errorSaving(QString()));
    }
}

// Gives an untitled note a title after its summary is made. The transcript is taken by value
// because the caller does not wait and its own copy may be gone before the model is asked.
QCoro::Task<void> NoteDetailPageController::maybeAutoGenerateTitle(QString transcript) {
    auto alive = alive_;
    try {
        auto reading = deps_.settings->getAutoGenerateTitle();
        const bool on = co_await reading;
        // The title is checked after the setting has been read, so one given during that wait is
        // respected. has_value() counts an empty stored title as a title too.
        if (!*alive || !on || !hasNote() || shownNote()->title.has_value()) co_return;
        auto asking = deps_.llm->generateTitle(transcript, language());
        const LLMResponse answer = co_await asking;
        // mounted_ is a member, so *alive has to come first in this condition; the short circuit
        // keeps it from being read on a destroyed page.
        if (!*alive || !mounted_ || !answer.hasText()) co_return;
        const QString title = stripTitleQuotes(*answer.content());
        auto saving = deps_.controller->saveTitle(title);
        co_await saving;
        if (!*alive || !mounted_) co_return;
        titleField_ = title;
        emit fieldsChanged();
    } catch (...) {
        // The user did not start this step by hand, so a failure goes to the log and no message
        // appears on the page.
        Logger::print(QStringLiteral("[AutoTitle] Error: ") + exceptionText(std::current_exception()));
    }
}

// ---------------------------------------------------------------------------------------
// Tags

void NoteDetailPageController::generateTags() { generateTagsAsync(); }

QCoro::Task<void> NoteDetailPageController::generateTagsAsync() {
    constexpr TranscriptStep step = &NoteDetailPageController::generateTagsWith;
    auto asking = askAboutTranscript(&NoteDetailController::setGeneratingTags, step);
    co_await asking;
}

QCoro::Task<void> NoteDetailPageController::generateTagsWith(LLMProvider, std::shared_ptr<bool> alive,
                                                             NoteDetailController*) {
    QStringList vocabulary;
    // The names of the existing tags go to the model along with the transcript, so that it can
    // pick from them as well as propose new ones.
    for (const TagModel& tag : state().allTags) vocabulary << tag.name;
    auto asking = deps_.llm->generateTags(transcript(), vocabulary, language());
    const LLMResponse answer = co_await asking;
    if (!*alive) co_return;
    // Three outcomes end without a dialog: an answer with an error, an answer with no text, and a
    // text from which no tag names can be extracted. The last two give the same message.
    if (!answer.hasText()) {
        sayError(answer.errorMessage() ? answer.errorText(l10n()) : l10n().noTagsGenerated());
    } else if (const QStringList names = answer.extractTags(); names.isEmpty()) {
        sayError(l10n().noTagsGenerated());
    } else if (mounted_) {
        // Nothing is stored yet. The page shows the suggestions, and the names the user keeps come
        // back through applySuggestedTags.
        emit tagSuggestionsRequested(tagRows(state().allTags), names);
    }
}

void NoteDetailPageController::applySuggestedTags(const QStringList& names) { applySuggestedTagsAsync(names); }

QCoro::Task<void> NoteDetailPageController::applySuggestedTagsAsync(QStringList names) {
    auto alive = alive_;
    if (names.isEmpty() || !mounted_) co_return;
    auto adding = deps_.controller->addTagsByNames(names);
    const QList<TagModel> added = co_await adding;
    if (!*alive) co_return;
    // The number is the count of tags the controller returned, not of the names passed in: five
    // names of which three come back show as "(3)".
    say(l10n().tagsGenerated() + QStringLiteral(" (%1)").arg(added.size()));
}

void NoteDetailPageController::openTagSelector() {
    // What the note carried before the dialog, so that leaving it without "Done" can put
    // that back and take away the tags made in it.
    QStringList original;
    for (const TagModel& tag : state().tags) original << tag.id;
    // Each opening gets a new session object, and its address identifies the dialog. It is shared
    // so that a tag creation still waiting can see cancelled being set after tagSession_ has let
    // go of it.
    tagSession_ = std::make_shared<TagSelectorSession>(TagSelectorSession{original, {}});
    openTagSelectorAsync(original);
}

// Serves both the first opening and the refill after a tag was made. The list is read from the
// repository each time, so that a tag created a moment ago is in it.
QCoro::Task<void> NoteDetailPageController::openTagSelectorAsync(QStringList selected) {
    auto alive = alive_;
    QList<TagModel> all;
    try {
        auto reading = deps_.tags->getAllTags();
        all = co_await reading;
        if (!*alive) co_return;
    } catch (...) {
        if (*alive) sayError(l10n().error(loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Loading the tags"))));
        co_return;
    }
    if (!*alive || !mounted_) co_return;
    emit tagSelectorRequested(tagRows(all), selected);
}

void NoteDetailPageController::setTagsFromSelector(const QStringList& tagIds) { setTagsFromSelectorAsync(tagIds); }

QCoro::Task<bool> NoteDetailPageController::setTagsFromSelectorAsync(QStringList tagIds) {
    if (!hasNote()) co_return false;
    // The write begins with this call; storeTagChange then awaits it, reports an error and reloads
    // the controller's tags.
    auto writing = deps_.tags->setTagsForNote(shownNote()->id, tagIds);
    auto storing = storeTagChange(std::move(writing));
    co_return co_await storing;
}

// Takes a change that is already running and gives it one ending for all tag operations. True
// means stored, reloaded and the page still there, so a caller may go on using members. False can
// also mean that the change was stored but the page has gone.
QCoro::Task<bool> NoteDetailPageController::storeTagChange(QCoro::Task<void> change) {
    auto alive = alive_;
    try {
        co_await change;
        if (!*alive) co_return false;
    } catch (...) {
        if (*alive) sayError(l10n().errorSaving(loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Saving the tags"))));
        co_return false;
    }
    auto reloading = deps_.controller->reloadTags();
    co_await reloading;
    co_return *alive;
}

void NoteDetailPageController::createTagFromSelector(const QString& name, const QStringList& selectedIds) {
    createTagFromSelectorAsync(name, selectedIds);
}

// Stores a tag and notes it in the session of the dialog it came from. The result is empty if the
// page has gone, if the dialog was cancelled during the wait, or if creation failed; the failure
// is reported here.
QCoro::Task<std::optional<TagModel>> NoteDetailPageController::createSelectorTag(
    QString name, std::shared_ptr<TagSelectorSession> session) {
    auto alive = alive_;
    try {
        auto creating = deps_.tags->createTag(name);
        const TagModel tag = co_await creating;
        if (!*alive) co_return std::nullopt;
        if (session && session->cancelled) {
            // Its dialog was left while it was stored, and took back what it knew of: this
            // one goes too, before it reaches the note.
            try {
                auto deleting = deps_.tags->deleteTagIfUnused(tag.id);
                co_await deleting;
            } catch (...) {
                // The dialog has already closed, so a failed removal is only logged and the tag
                // remains in the store.
                Logger::print(QStringLiteral("[NoteDetail] A tag made after its dialog closed stays: ") +
                              exceptionText(std::current_exception()));
            }
            co_return std::nullopt;
        }
        // cancelTagSelector deletes by this list, so a tag left out of it would stay behind after
        // a cancelled dialog.
        if (session) session->createdIds << tag.id;
        co_return tag;
    } catch (...) {
        if (*alive) sayError(l10n().tagNotCreated(name, loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Creating a tag"))));
    }
    co_return std::nullopt;
}

QCoro::Task<void> NoteDetailPageController::createTagFromSelectorAsync(QString name, QStringList selectedIds) {
    const QString trimmed = name.trimmed();
    if (!hasNote() || trimmed.isEmpty()) co_return;
    auto alive = alive_;
    // Held from before the wait, because tagSession_ may by then be empty or belong to a newer
    // dialog. The comparison further down relies on this copy.
    const std::shared_ptr<TagSelectorSession> session = tagSession_;
    auto creating = createSelectorTag(trimmed, session);
    const std::optional<TagModel> tag = co_await creating;
    if (!*alive || !tag) co_return;
    // Unlike a tick, a tag made in the dialog is linked to the note at once. This is why
    // cancelling has to write the original tags back and not merely forget the ticks.
    auto linking = deps_.tags->addTagToNote(shownNote()->id, tag->id);
    auto storing = storeTagChange(std::move(linking));
    if (!co_await storing || !mounted_) co_return;
    // The open dialog is refilled in place: the new tag listed and ticked beside the
    // ticks made so far. A dialog left meanwhile is not brought back.
    if (!session || session != tagSession_) co_return;
    if (!selectedIds.contains(tag->id)) selectedIds << tag->id;
    co_await openTagSelectorAsync(selectedIds);
}

void NoteDetailPageController::finishTagSelector(const QStringList& selectedIds, const QString& typed) {
    finishTagSelectorAsync(selectedIds, typed);
}

// Resolves a typed name first, then writes the whole selection, and closes the dialog last. Any
// failure returns false before the close request, so the dialog stays open.
QCoro::Task<bool> NoteDetailPageController::finishTagSelectorAsync(QStringList selectedIds, QString typed) {
    if (!hasNote()) co_return false;
    auto alive = alive_;
    // A name typed but not yet created is what the user means to add: an existing tag
    // of that name (in any case) is ticked, a new one is made.
    const QString name = typed.trimmed();
    // Typing " work " when a tag "Work" exists ticks that tag. Without this lookup a second tag
    // differing only in case would be made.
    if (!name.isEmpty()) {
        std::optional<TagModel> tag;
        try {
            auto reading = deps_.tags->getAllTags();
            for (const TagModel& existing : co_await reading)
                if (existing.name.compare(name, Qt::CaseInsensitive) == 0) tag = existing;
            if (!*alive) co_return false;
        } catch (...) {
            if (*alive) sayError(l10n().tagNotCreated(name, loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Finding a tag"))));
            co_return false;
        }
        if (!tag) {
            // The tag is created under the current session, so if the later write of the selection
            // fails and the user cancels, it is still taken back.
            const std::shared_ptr<TagSelectorSession> session = tagSession_;
            auto creating = createSelectorTag(name, session);
            tag = co_await creating;
        }
        // Not made: the dialog stays open with what the user typed and ticked.
        if (!*alive || !tag) co_return false;
        if (!selectedIds.contains(tag->id)) selectedIds << tag->id;
    }
    if (!co_await setTagsFromSelectorAsync(selectedIds)) co_return false;
    // Dropped only after the selection is stored. A cancel that arrives later finds no session and
    // so cannot delete the tags just confirmed.
    tagSession_.reset();
    if (mounted_) emit tagSelectorCloseRequested();
    co_return true;
}

void NoteDetailPageController::cancelTagSelector() { cancelTagSelectorAsync(); }

QCoro::Task<void> NoteDetailPageController::cancelTagSelectorAsync() {
    // Emptying tagSession_ and raising the flag happen before any wait. A second cancel then finds
    // nothing to do, and a creation still in progress sees the flag as soon as it resumes.
    const std::shared_ptr<TagSelectorSession> session = std::exchange(tagSession_, nullptr);
    if (session) session->cancelled = true;
    // Ticks alone never reached the store; only tags made in the dialog are taken back.
    if (!session || session->createdIds.isEmpty() || !hasNote()) co_return;
    auto restoring = takeBackSelectorTags(session);
    auto storing = storeTagChange(std::move(restoring));
    co_await storing;
}

// Undoes the dialog in two steps. With A as the original tag and B made in the dialog, the note
// goes back to A alone, and then B is deleted if it is unused.
QCoro::Task<void> NoteDetailPageController::takeBackSelectorTags(std::shared_ptr<TagSelectorSession> session) {
    auto alive = alive_;
    // This has to come before the deletions: while a new tag is still linked to this note it is in
    // use, and deleteTagIfUnused would have reason to keep it.
    auto restoring = deps_.tags->setTagsForNote(shownNote()->id, session->originalIds);
    co_await restoring;
    for (const QString& id : session->createdIds) {
        // Checked before each deletion, because the loop reaches the repository through deps_, a
        // member of the page.
        if (!*alive) co_return;
        auto deleting = deps_.tags->deleteTagIfUnused(id);
        co_await deleting;
    }
}

// The page knows only the id while the controller wants the whole tag, so it is looked up among
// the note's tags. An unknown id does nothing.
void NoteDetailPageController::removeTag(const QString& tagId) {
    for (const TagModel& tag : state().tags) {
        if (tag.id == tagId) {
            deps_.controller->removeTag(tag);
            // Leaves at once, so the loop does not step on through a list that the removal may
            // have changed.
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Rewriting in a style

void NoteDetailPageController::rewrite() { rewriteAsync(); }

// Only prepares the choice: it loads the styles and asks the page to show them. The rewriting
// starts when the chosen id comes back to rewriteWithStyle.
QCoro::Task<void> NoteDetailPageController::rewriteAsync() {
    if (!hasTranscript()) {
        sayError(l10n().rewriteNoTranscript());
        co_return;
    }
    auto alive = alive_;
    QVariantList rows;
    try {
        auto reading = deps_.styles->getStylesForPicker();
        const QList<WritingStyle> styles = co_await reading;
        if (!*alive) co_return;
        rows = WritingStylePickerRows::from(styles);
    } catch (...) {
        if (*alive) sayError(l10n().rewriteError(loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Loading the writing styles"))));
        co_return;
    }
    if (*alive && mounted_) emit stylePickerRequested(rows);
}

void NoteDetailPageController::rewriteWithStyle(const QString& styleId) { rewriteWithStyleAsync(styleId); }

QCoro::Task<void> NoteDetailPageController::rewriteWithStyleAsync(QString styleId) {
    if (!hasTranscript() || !mounted_) co_return;
    auto alive = alive_;
    std::optional<WritingStyle> style;
    try {
        // The picker hands back just an id, so the styles are read again to find its prompt and
        // language. A style that has disappeared since leaves the optional empty, and the
        // operation ends without a message.
        auto reading = deps_.styles->getStylesForPicker();
        const QList<WritingStyle> styles = co_await reading;
        for (const WritingStyle& candidate : styles)
            if (candidate.id == styleId) style = candidate;
    } catch (...) {
        if (*alive) sayError(l10n().rewriteError(loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Loading the writing styles"))));
        co_return;
    }
    if (!*alive || !style) co_return;
    auto finding = configuredProvider();
    const std::optional<LLMProvider> provider = co_await finding;
    if (!*alive || !provider) co_return;
    // A full copy, so that the title, project and transcript used below all come from the same
    // state of the note, whatever is edited while the model works.
    const VoiceNote source = *shownNote();
    // The result becomes a new note and the source is left alone. The note is stored first with a
    // waiting text as its transcript, which the answer later replaces under the same id.
    VoiceNote placeholder;
    placeholder.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // With the style "Email" and a source titled "Plan" the title reads icon, "Email: Plan". The
    // three-argument arg() fills all places in one pass, so a "%1" inside a user's title is not
    // replaced.
    placeholder.title = QStringLiteral("%1 %2: %3").arg(style->icon, WritingStyleTexts::name(*style, l10n()),
                                                        source.title && !source.title->isEmpty()
                                                                                         ? *source.title
                                                                                         : displayTitle());
    placeholder.transcript = l10n().rewritingInStyle();
    placeholder.createdAt = deps_.now();
    placeholder.isTranscribed = true;
    placeholder.transcriptionProvider = QStringLiteral("rewrite");
    placeholder.projectId = source.projectId;
    NotesRepository* notes = deps_.notes;
    NoteDetailController* controller = deps_.controller;
    try {
        auto inserting = notes->saveNote(placeholder);
        co_await inserting;
    } catch (...) {
        Logger::print(QStringLiteral("[NoteDetail] Rewrite placeholder not stored: ") + exceptionText(std::current_exception()));
        if (*alive) sayError(l10n().rewriteError(shownErrorText(l10n(), std::current_exception())));
        co_return;
    }
    if (*alive) say(l10n().rewritingInStyle());
    // Raised only once the placeholder is stored; the failure above returns earlier and so leaves
    // no flag to lower.
    controller->setRewriting(true);
    // C++ does not allow co_await inside a catch handler, and the cleanup has to await a deletion.
    // The handler therefore only records the message, and the cleanup follows after the block.
    std::optional<QString> failure;
    try {
        auto asking = deps_.llm->rewriteInStyle(*source.transcript, style->outputLanguage, source.transcriptionLanguage,
                                                style->contextText, style->stylePrompt);
        const LLMResponse answer = co_await asking;
        if (answer.hasText()) {
            // An exception from this write is caught below like one from the model, so the
            // placeholder is then removed as well.
            auto writing = notes->updateTranscript(placeholder.id, *answer.content());
            co_await writing;
            if (*alive && mounted_) {
                say(l10n().rewriteComplete());
                emit rewriteResultRequested(*answer.content(), style->icon, WritingStyleTexts::name(*style, l10n()));
            }
        } else {
            failure = answer.errorMessage() ? answer.errorText(l10n()) : l10n().unknownError();
        }
    } catch (...) {
        failure = loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Rewrite"));
    }
    // Without this cleanup the list would keep a note that says for ever that it is being
    // rewritten. If the deletion fails too, that is logged, and the user still gets the first
    // error.
    if (failure) {
        try {
            auto deleting = notes->deleteNote(placeholder.id);
            co_await deleting;
        } catch (...) {
            Logger::print(QStringLiteral("[NoteDetail] Rewrite placeholder not deleted: ") +
                          exceptionText(std::current_exception()));
        }
        if (*alive) sayError(l10n().rewriteError(*failure));
    }
    controller->setRewriting(false);
}

// ---------------------------------------------------------------------------------------
// The task

void NoteDetailPageController::createTask() { createTaskAsync(); }

// Proposes a task from the transcript and opens the dialog with it. Nothing is stored here; that
// happens in confirmTask.
QCoro::Task<void> NoteDetailPageController::createTaskAsync() {
    if (!hasTranscript()) {
        sayError(l10n().noTranscriptForTask());
        co_return;
    }
    auto alive = alive_;
    const QString noteId = shownNote()->id;
    try {
        // The repository is asked first, so a note that already has a task ends here without a
        // model call.
        auto reading = deps_.tasks->getTaskForNote(noteId);
        const std::optional<Task> existing = co_await reading;
        if (!*alive) co_return;
        if (existing) {
            sayError(l10n().taskAlreadyExists());
            co_return;
        }
    } catch (...) {
        if (*alive) sayError(l10n().errorCreatingTask(loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[TASK] Checking for an existing task"))));
        co_return;
    }
    if (!mounted_) co_return;
    // Shows the progress on the page. A failure below is kept in an optional instead of returning
    // from the handler, so that the lines lowering this flag run in both cases.
    taskProgress_ = true;
    emit changed();
    ParsedTask proposal;
    std::optional<QString> failure;
    try {
        Logger::print(QStringLiteral("[TASK] Generating task from transcript..."));
        auto generating = deps_.tasks->generateTaskFromNote(transcript());
        proposal = co_await generating;
        if (!*alive) co_return;
        Logger::print(QStringLiteral("[TASK] Generated: hasTask=%1, title=%2")
                          .arg(proposal.hasTask ? QStringLiteral("true") : QStringLiteral("false"),
                               proposal.title.value_or(QString())));
    } catch (...) {
        Logger::print(QStringLiteral("[TASK] Error: ") + exceptionText(std::current_exception()));
        failure = shownErrorText(l10n(), std::current_exception());
    }
    if (!*alive) co_return;
    taskProgress_ = false;
    emit changed();
    if (failure) {
        // Told even when the page has gone: the user started it and waited.
        const QString text = l10n().errorCreatingTask(*failure);
        if (mounted_) {
            sayError(text);
        } else {
            // For an unmounted page the message takes this direct way, through the signal and the
            // shared snackbar queue, instead of sayError.
            emit message(text, QStringLiteral("error"), QString());
            if (deps_.snackbars) deps_.snackbars->showMessage(text, QStringLiteral("error"), 2000);
        }
        co_return;
    }
    if (!mounted_) {
        Logger::print(QStringLiteral("[TASK] Widget not mounted after generation"));
        co_return;
    }
    // The dialog opens empty when no task came back, and says why, so that an unanswered
    // model is not mistaken for a note without a task.
    QString notice, noticeKind;
    // A failed answer is tested first: it may also have hasTask false, and in the other order it
    // would be reported as a note without a task.
    if (proposal.failedAnswer) {
        notice = l10n().taskNotSuggested(proposal.failedAnswer->errorText(l10n()));
        noticeKind = QStringLiteral("error");
    } else if (!proposal.hasTask) {
        notice = l10n().taskNoneFound();
        noticeKind = QStringLiteral("info");
    }
    if (!proposal.hasTask) {
        Logger::print(QStringLiteral("[TASK] No task found by AI, showing empty dialog for manual creation"));
        // Must follow the choice of the notice, because the replacement sets hasTask and drops
        // failedAnswer, the two things the notice is chosen by.
        proposal = ParsedTask{true, QString(), std::nullopt, std::nullopt};
    }
    QVariantMap map{{"title", proposal.title.value_or(QString())},
                    {"notes", proposal.notes.value_or(QString())},
                    {"notice", notice},
                    {"noticeKind", noticeKind}};
    // The key is left out when there is no date, so the dialog must test for its presence.
    if (proposal.dueDate) map.insert(QStringLiteral("dueDate"), *proposal.dueDate);
    emit taskDialogRequested(QStringLiteral("create"), map);
}

// Opens the same dialog as createTask, in "edit" mode and filled from the stored task; confirmTask
// receives the result of both.
void NoteDetailPageController::editTask() {
    const auto& task = state().task;
    if (!task || !mounted_) return;
    QVariantMap map{{"title", task->title}, {"notes", task->notes.value_or(QString())}};
    if (task->dueDate) map.insert(QStringLiteral("dueDate"), *task->dueDate);
    emit taskDialogRequested(QStringLiteral("edit"), map);
}

// Turns the dialog's loose values into optionals. Notes of "" become empty, and so does a date
// that does not convert, such as the text "soon", so no invalid date reaches the repository.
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
    auto alive = alive_;
    // Copied before the waits. It chooses between update and create, and later the message; after
    // the reload state().task may hold the new task, and reading it then would announce a creation
    // as an update.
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
        const QString failure = loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[TASK] Saving the task"));
        if (*alive && !existing) sayError(l10n().errorCreatingTask(failure));
        if (*alive && existing) sayError(l10n().errorSaving(failure));
        co_return;
    }
    auto reloading = deps_.controller->reloadTask();
    co_await reloading;
    // The home list is optional. When present it has to be told, because its task highlights
    // depend on tasks changed from this page.
    if (deps_.home) {
        auto refreshing = deps_.home->refreshTaskHighlights();
        co_await refreshing;
    }
    if (*alive) say(existing ? l10n().taskUpdated() : l10n().taskCreated());
}

// Only asks for confirmation; the deletion itself is in confirmDeleteTask, which the page calls
// after the user agrees.
void NoteDetailPageController::deleteTask() {
    if (hasTask()) emit confirmDeleteTaskRequested();
}

void NoteDetailPageController::confirmDeleteTask() { confirmDeleteTaskAsync(); }

QCoro::Task<void> NoteDetailPageController::confirmDeleteTaskAsync() {
    auto alive = alive_;
    auto deleting = deps_.controller->deleteTask();
    // The order matters: the deletion is awaited first, then *alive is read, and mounted_ only if
    // the page still exists. A deletion that returns false ends here without the success message.
    if (!co_await deleting || !*alive || !mounted_) co_return;
    if (deps_.home) {
        auto refreshing = deps_.home->refreshTaskHighlights();
        co_await refreshing;
        if (!*alive) co_return;
    }
    if (*alive) say(l10n().deleted());
}

void NoteDetailPageController::toggleTaskComplete() { toggleTaskCompleteAsync(); }

QCoro::Task<void> NoteDetailPageController::toggleTaskCompleteAsync() {
    const auto& task = state().task;
    if (!task) co_return;
    auto alive = alive_;
    // Reopening a task gives no message, while completing one does and offers to undo it. The
    // reference to the task is used only before the first wait.
    if (task->isCompleted) {
        auto reopening = deps_.controller->uncompleteTask();
        co_await reopening;
        if (!*alive) co_return;
        co_return;
    }
    auto completing = deps_.controller->completeTask();
    if (!co_await completing || !*alive || !mounted_) co_return;
    say(l10n().taskCompleted(), QStringLiteral("success"), l10n().undo());
}

// The counterpart of the undo offered on completion; it makes the same controller call as
// reopening by hand, without waiting for it.
void NoteDetailPageController::undoTaskComplete() { deps_.controller->uncompleteTask(); }

}  // namespace quillora
