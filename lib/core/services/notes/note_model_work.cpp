/*
 * Runs the slow work a note's page asks for: summary, title, tags, rewrite and task search through
 * the language model, and the file export. Each request returns a value with its result and, where
 * there is something to say, a message that tell can show. Requests that drive the page's progress
 * set a flag on the controller, wait, and clear it at the end. After a wait they check a token of
 * the guard before using members again, since the container may have gone meanwhile. For a
 * rewrite, storePlaceholder has to put the note in first; rewrite then fills that note, or removes
 * it on failure.
 */
#include "core/services/notes/note_model_work.h"

#include "core/services/notes/note_detail_controller.h"
#include "core/services/llm_service.h"
#include "core/services/settings/settings_service.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "core/widgets/snackbar_queue.h"
#include "core/services/notes/note_exporter.h"
#include "core/services/notes/notes_repository.h"
#include "core/services/notes/tasks_repository.h"
#include "l10n/l10n_delegate.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

namespace {

// Names the model when the answer does not carry a name itself. The empty string after the switch
// is for a value outside the listed providers.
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
    return QString();
}

// Straight quotes only; typographic ones stay in the title.
bool isQuote(QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); }

}  // namespace

// Trims first, so quotes next to outer white space are reached, then moves both ends inwards:
// "'Plan'" in double and single quotes becomes Plan. Quotes inside the title stay, and so does
// white space just within the removed ones.
QString NoteModelWork::stripTitleQuotes(const QString& text) {
    const QString title = text.trimmed();
    qsizetype start = 0;
    while (start < title.size() && isQuote(title[start])) ++start;
    // The end stops at start, so a text made of quotes alone, such as two of them (start 2, end
    // 2), gives an empty title and not a negative length.
    qsizetype end = title.size();
    while (end > start && isQuote(title[end - 1])) --end;
    return title.mid(start, end - start);
}

// g++ 12 destroys the temporaries of a full expression that holds co_await twice: every
// coroutine here is started in a statement of its own and awaited in the next. A request
// still under way when the container goes resumes into a guard that has ended.

NoteModelWork::NoteModelWork(std::shared_ptr<LLMService> llm, NotesRepository& notes, TasksRepository& tasks,
                             SettingsService& settings, std::shared_ptr<NoteExporter> exporter)
    : llm_(std::move(llm)), notes_(notes), tasks_(tasks), settings_(settings), exporter_(std::move(exporter)) {}

// Turns the tokens held by waiting requests false. Such a request may then return its local values
// but must not touch llm_, notes_, texts_ or another member.
NoteModelWork::~NoteModelWork() { guard_.end(); }

// The host is borrowed and used by later tell calls, so set null here before it is destroyed;
// messages then go to the log.
void NoteModelWork::setMessageHost(SnackbarQueue* host) { host_ = host; }

// Asked anew for each message, so one that comes after a long wait is in the language current by
// then. English serves until a source is set.
L10n NoteModelWork::texts() const { return texts_ ? texts_() : lookupL10n(QStringLiteral("en")); }

// An empty text means there is nothing to say and is dropped without a log line.
void NoteModelWork::tell(const Told& told) {
    if (told.text.isEmpty()) return;
    if (!host_) {
        Logger::print(QStringLiteral("[NoteWork] No message bar for: ") + told.text);
        return;
    }
    host_->showMessage(told.text, told.kind, 2000);
}

// Uses no member after the wait, so it needs no token.
QCoro::Task<std::optional<LLMProvider>> NoteModelWork::availableProvider() {
    auto finding = llm_->getAvailableProvider();
    co_return co_await finding;
}

// Asks for the summary and stores it through the controller. The outcome carries the summary even
// when saving it fails; complete tells whether the note holds it.
QCoro::Task<NoteModelWork::SummaryOutcome> NoteModelWork::summarize(NoteDetailController* controller,
                                                                     SummaryRequest request) {
    const LifeToken token = guard_.token();
    controller->setSummarizing(true);
    SummaryOutcome outcome;
    try {
        auto asking = llm_->summarize(request.transcript, request.language, request.projectContext);
        const LLMResponse answer = co_await asking;
        // Has to come before texts(), which reads a member. The same check follows the other waits
        // here.
        if (!token) co_return outcome;
        const L10n l10n = texts();
        if (!answer.hasText()) {
            // An answer without text is a failure even though nothing was thrown; the service's
            // own message is preferred to the general one.
            outcome.told = error(l10n.error(answer.errorMessage() ? answer.errorText(l10n) : l10n.unknownError()));
        } else {
            const QString summary = answer.content()->trimmed();
            outcome.summary = summary;
            auto saving = controller->saveSummary(*answer.content());
            const bool saved = co_await saving;
            if (!token) co_return outcome;
            // A false from saveSummary still counts as complete when the loaded note already holds
            // this text. The comparison uses the trimmed form: an answer of " Short. " matches a
            // stored "Short.".
            if (saved || (controller->state().note && controller->state().note->summary == summary)) {
                outcome.complete = true;
                outcome.told = {l10n.summarizationComplete(answer.modelName().value_or(fallbackModelLabel(request.provider)))};
            } else {
                outcome.told = error(l10n.errorSaving(QString()));
            }
        }
    } catch (...) {
        if (!token) co_return outcome;
        outcome.told = error(texts().error(
            loggedErrorText(texts(), std::current_exception(), QStringLiteral("[NoteDetail] Asking the model about the transcript"))));
    }
    // Reached after success, an empty answer and an exception alike, so the page does not stay
    // busy.
    controller->setSummarizing(false);
    co_return outcome;
}

// Runs unasked, so it shows no message: a switched-off setting, an existing title, an empty answer
// and a failure all end in nullopt, the last with a log line. A returned title has been saved.
QCoro::Task<std::optional<QString>> NoteModelWork::autoTitle(NoteDetailController* controller, QString transcript,
                                                             QString language) {
    const LifeToken token = guard_.token();
    try {
        auto reading = settings_.getAutoGenerateTitle();
        const bool on = co_await reading;
        const auto& note = controller->state().note;
        // Read after the wait for the setting, so the note is judged as it is now. A title that is
        // set but empty counts as a title. The model is not asked unless all of this holds.
        if (!token || !on || !note || note->title.has_value()) co_return std::nullopt;
        auto asking = llm_->generateTitle(transcript, language);
        const LLMResponse answer = co_await asking;
        if (!token || !answer.hasText()) co_return std::nullopt;
        const QString title = stripTitleQuotes(*answer.content());
        auto saving = controller->saveTitle(title);
        const bool saved = co_await saving;
        if (!saved) co_return std::nullopt;
        co_return title;
    } catch (...) {
        Logger::print(QStringLiteral("[AutoTitle] Error: ") + exceptionText(std::current_exception()));
    }
    co_return std::nullopt;
}

// Only proposes: the names go back to the caller, and no tag is added to the note here.
QCoro::Task<NoteModelWork::TagsOutcome> NoteModelWork::proposeTags(NoteDetailController* controller,
                                                                    QString transcript, QStringList vocabulary,
                                                                    QString language) {
    const LifeToken token = guard_.token();
    controller->setGeneratingTags(true);
    TagsOutcome outcome;
    try {
        auto asking = llm_->generateTags(transcript, vocabulary, language);
        const LLMResponse answer = co_await asking;
        if (!token) co_return outcome;
        const L10n l10n = texts();
        // No text and a text without usable tags both end as a failure. The second branch stores
        // the extracted names first and then tests them, so a list that is not empty needs no
        // further step.
        if (!answer.hasText())
            outcome.failure = error(answer.errorMessage() ? answer.errorText(l10n) : l10n.noTagsGenerated());
        else if (outcome.names = answer.extractTags(); outcome.names.isEmpty())
            outcome.failure = error(l10n.noTagsGenerated());
    } catch (...) {
        if (!token) co_return outcome;
        outcome.failure = error(texts().error(
            loggedErrorText(texts(), std::current_exception(), QStringLiteral("[NoteDetail] Asking the model about the transcript"))));
    }
    controller->setGeneratingTags(false);
    co_return outcome;
}

// The answer is the failure: nullopt means that the placeholder is stored, or that the container
// has gone and nobody is left to tell.
QCoro::Task<std::optional<NoteModelWork::Told>> NoteModelWork::storePlaceholder(VoiceNote placeholder) {
    const LifeToken token = guard_.token();
    try {
        auto inserting = notes_.saveNote(placeholder);
        co_await inserting;
    } catch (...) {
        // Logged before the token check, because the log does not depend on the container.
        Logger::print(QStringLiteral("[NoteDetail] Rewrite placeholder not stored: ") + exceptionText(std::current_exception()));
        if (!token) co_return std::nullopt;
        co_return error(texts().rewriteError(shownErrorText(texts(), std::current_exception())));
    }
    co_return std::nullopt;
}

// Expects the placeholder to be stored under placeholderId already. While the container lives, the
// placeholder either receives the rewritten text or is deleted, and the outcome's message says
// which way it went.
QCoro::Task<NoteModelWork::RewriteOutcome> NoteModelWork::rewrite(NoteDetailController* controller,
                                                                   QString placeholderId, RewriteRequest request) {
    const LifeToken token = guard_.token();
    controller->setRewriting(true);
    RewriteOutcome outcome;
    // Being set, not its text, is what starts the removal of the placeholder below.
    std::optional<QString> failure;
    bool lockedMeanwhile = false;
    try {
        auto asking = llm_->rewriteInStyle(request.transcript, request.outputLanguage, request.transcriptionLanguage,
                                           request.contextText, request.stylePrompt);
        const LLMResponse answer = co_await asking;
        if (!token) co_return outcome;
        // A vault closed since the placeholder went in would leave the answer in clear in
        // its locked project: it is not written, and the placeholder goes.
        if (answer.hasText()) {
            // Asked only after the answer is in, as the vault can close during the long wait for
            // the model.
            auto checking = notes_.isHiddenByVault(placeholderId);
            lockedMeanwhile = co_await checking;
            if (!token) co_return outcome;
        }
        if (lockedMeanwhile) {
            // Empty but set: it triggers the deletion, and its text is not used because a locked
            // project has a message of its own.
            failure = QString();
        } else if (answer.hasText()) {
            // If this throws, the handler below records the failure and the placeholder is removed
            // like after a failed request.
            auto writing = notes_.updateTranscript(placeholderId, *answer.content());
            co_await writing;
            if (!token) co_return outcome;
            outcome.text = *answer.content();
            outcome.told = {texts().rewriteComplete()};
        } else {
            failure = answer.errorMessage() ? answer.errorText(texts()) : texts().unknownError();
        }
    } catch (...) {
        if (!token) co_return outcome;
        failure = loggedErrorText(texts(), std::current_exception(), QStringLiteral("[NoteDetail] Rewrite"));
    }
    // Stands outside the handler above because C++ does not allow co_await within a catch block.
    if (failure) {
        // A failed deletion is only logged, so the user still gets the reason the rewrite itself
        // failed.
        try {
            auto deleting = notes_.deleteNote(placeholderId);
            co_await deleting;
        } catch (...) {
            Logger::print(QStringLiteral("[NoteDetail] Rewrite placeholder not deleted: ") +
                          exceptionText(std::current_exception()));
        }
        if (!token) co_return outcome;
        outcome.told = error(lockedMeanwhile ? texts().rewriteNotSavedLocked() : texts().rewriteError(*failure));
    }
    controller->setRewriting(false);
    co_return outcome;
}

// Works without a controller, so no progress flag is set here. A transcript with no task in it is
// an ordinary result with hasTask false; failure is set only when the search threw.
QCoro::Task<NoteModelWork::TaskSearch> NoteModelWork::searchTask(QString transcript) {
    const LifeToken token = guard_.token();
    TaskSearch search;
    try {
        Logger::print(QStringLiteral("[TASK] Generating task from transcript..."));
        auto generating = tasks_.generateTaskFromNote(transcript);
        search.proposal = co_await generating;
        // Both values go into one arg call, which fills the markers in a single pass, so a title
        // containing "%1" is printed as it is.
        Logger::print(QStringLiteral("[TASK] Generated: hasTask=%1, title=%2")
                          .arg(search.proposal.hasTask ? QStringLiteral("true") : QStringLiteral("false"),
                               search.proposal.title.value_or(QString())));
    } catch (...) {
        Logger::print(QStringLiteral("[TASK] Error: ") + exceptionText(std::current_exception()));
        if (!token) co_return search;
        search.failure = error(texts().errorCreatingTask(shownErrorText(texts(), std::current_exception())));
    }
    co_return search;
}

// Returns a message for a saved file or a failure, and nullopt when there is nothing to tell: no
// exporter, a cancelled dialog, or a container that has gone.
QCoro::Task<std::optional<NoteModelWork::Told>> NoteModelWork::exportAsFile(VoiceNote note, QString extension,
                                                                            bool locked) {
    const LifeToken token = guard_.token();
    // Kept by the export itself, should the container go while the save dialog is open.
    const std::shared_ptr<NoteExporter> exporter = exporter_;
    if (!exporter) co_return std::nullopt;
    try {
        auto exporting = exporter->exportAsFile(note, extension, locked, texts());
        const QStringList saved = co_await exporting;
        // An empty list is the user's cancel, not an error.
        if (!token || saved.isEmpty()) co_return std::nullopt;
        co_return Told{texts().fileSavedTo(saved.join(QStringLiteral(", ")))};
    } catch (...) {
        if (!token) co_return std::nullopt;
        co_return error(texts().error(loggedErrorText(texts(), std::current_exception(), QStringLiteral("[NoteDetail] Export"))));
    }
}

}  // namespace quillora
