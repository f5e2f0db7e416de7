// The note page's three texts: title, summary and transcript edited, copied and shared,
// and the summary and title a language model writes; the provider the model actions use.
#include "features/note_detail/screens/note_detail_page_controller.h"

#include <QColor>
#include <QUuid>

#include "core/helpers/share_utils.h"
#include "core/services/notes/note_detail_controller.h"
#include "core/services/llm_service.h"
#include "core/utils/logger.h"
#include "core/widgets/snackbar_queue.h"
#include "core/services/notes/note_model_work.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

// ---------------------------------------------------------------------------------------
// Editing

// What differs between the three edit fields; starting, cancelling and saving are one
// path for all of them.
struct NoteDetailPageController::EditPath {
    // The entries are member pointers and captureless lambdas, so they hold no page of their own.
    // One set serves all pages, and the caller supplies the page or its controller with each use.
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

// The three entries are function-local statics, built on the first call and alive until the
// program ends. That is why saveFieldAsync may keep the returned reference across its co_await.
const NoteDetailPageController::EditPath& NoteDetailPageController::editPath(EditableField field) {
    using Page = NoteDetailPageController;
    // The stored-text lambda dereferences shownNote(), so it needs a note to be present;
    // saveFieldAsync tests hasNote() before calling it. A note without a title reads as an empty
    // string, so saving an empty field for it counts as unchanged.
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
    // Breaks out to the shared return below, so the function still returns a valid entry after the
    // switch.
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

// refillFields takes its flags in the order title, transcript, summary. Exactly one is true here,
// so the text being typed in the other two fields is left alone.
void NoteDetailPageController::refillField(EditableField field) {
    refillFields(field == EditableField::title, field == EditableField::transcript,
                 field == EditableField::summary);
}

void NoteDetailPageController::setFieldEditing(EditableField field, bool editing) {
    (deps_.controller->*editPath(field).setEditing)(editing);
}

// The refill comes before editing is switched on, so the field already holds the stored text when
// the editor opens. The title skips this step and opens with what its field holds.
void NoteDetailPageController::startFieldEdit(EditableField field) {
    if (editPath(field).refillsOnStart) refillField(field);
    setFieldEditing(field, true);
}

// Unlike starting, cancelling refills the title too: the typed text is dropped and the stored text
// returns before the editor closes.
void NoteDetailPageController::cancelFieldEdit(EditableField field) {
    refillField(field);
    setFieldEditing(field, false);
}

// Compares the trimmed field with the stored text, and only a difference is sent to the note
// controller. A failed save shows the error and leaves the field untouched, so the typed text is
// not lost.
QCoro::Task<void> NoteDetailPageController::saveFieldAsync(EditableField field) {
    if (!hasNote()) co_return;
    // Taken before the first suspension, because the page can be destroyed while the save runs.
    // After the co_await no member may be touched until this token has been checked.
    const LifeToken alive = guard_.token();
    const EditPath& path = editPath(field);
    const QString text = (this->*path.field).trimmed();
    // Only the typed side is trimmed: with "Plan" stored, a field holding " Plan " compares equal,
    // so the editor closes without a write or a message.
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

// Without a summary this returns silently, so no confirmation appears for a copy that had nothing
// to take. copyText is an optional dependency and is tested before the call.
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

// The copy itself does not depend on the page being mounted; only the confirmation does. That goes
// out as the message signal and, when there is a queue, to the snackbars as well.
void NoteDetailPageController::copyText(const QString& text) {
    if (deps_.copyText) deps_.copyText(text);
    if (!mounted_) return;
    // A short confirmation: the sheet it came from is still open.
    const QString copied = l10n().rewriteCopied();
    emit message(copied, QStringLiteral("info"), QString());
    if (deps_.snackbars) deps_.snackbars->show({copied, QStringLiteral("info"), 1000, {}, {}, {}});
}

void NoteDetailPageController::shareText(const QString& text) {
    // The lambda captures nothing on purpose: a coroutine copies its parameters into its frame,
    // while captures would stay in the closure, which is destroyed at the end of this statement,
    // long before sharing may finish.
    [](QString text, LifeToken alive, NoteDetailPageController* self) -> QCoro::Task<void> {
        try {
            co_await ShareUtils::shareText(text, QString());
            if (alive) self->say(self->l10n().copiedToClipboard());
        } catch (...) {
            // The task is not awaited by the caller, so a failure has to become a message here.
            // std::current_exception() yields the exception only while the handler is running.
            if (alive) self->sayError(self->l10n().errorSharing(loggedErrorText(self->l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Sharing the text"))));
        }
    }(text, guard_.token(), this);
}

// An empty result has two causes: no provider was found, which the user has been told, or the page
// has gone, which stays silent. Callers therefore just stop and add no message of their own.
QCoro::Task<std::optional<LLMProvider>> NoteDetailPageController::configuredProvider() {
    const LifeToken alive = guard_.token();
    auto finding = deps_.work->availableProvider();
    const std::optional<LLMProvider> provider = co_await finding;
    if (!alive) co_return std::nullopt;
    if (!provider) sayError(l10n().configureLlmApiKey());
    co_return provider;
}

// The transcript is checked first, so a user who has none is told to transcribe and not to set up
// a key. After the await this coroutine touches no member, so it needs no token.
QCoro::Task<std::optional<LLMProvider>> NoteDetailPageController::providerForTranscript() {
    if (!hasTranscript()) {
        sayError(l10n().transcribeFirst());
        co_return std::nullopt;
    }
    auto finding = configuredProvider();
    co_return co_await finding;
}

// May be called after the page has been destroyed, so the page is reached only through the pointer
// and only once alive holds. The order of the condition matters: mounted_ is read second.
// Otherwise the work service tells the outcome.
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
    // Copied out of deps_ because that belongs to the page, while both pointers are still needed
    // after the awaits, when the page may no longer exist.
    NoteModelWork* work = deps_.work;
    NoteDetailController* controller = deps_.controller;
    auto finding = providerForTranscript();
    const std::optional<LLMProvider> provider = co_await finding;
    if (!alive || !provider) co_return;
    // A snapshot taken while the page is known to be alive. Its transcript and language are used
    // again for the title, so summary and title come from the same text even if the transcript is
    // edited meanwhile.
    const NoteModelWork::SummaryRequest request{transcript(), language(),
                                                state().project ? state().project->context : std::nullopt, *provider};
    auto asking = work->summarize(controller, request);
    const NoteModelWork::SummaryOutcome outcome = co_await asking;
    // Only the visible field depends on the page. There is no early return when it has gone,
    // because the report and the title below must still run.
    if (alive && mounted_ && outcome.summary) {
        summaryField_ = *outcome.summary;
        emit fieldsChanged();
    }
    report(alive, this, work, outcome.told);
    // Started without being awaited, and only after a complete outcome. The title request thus
    // follows the summary and its message, and does not hold this coroutine open.
    if (outcome.complete) titleAfterSummary(alive, this, work, controller, request.transcript, request.language);
}

// Transcript and language are taken by value: the caller's coroutine, which owns the request they
// come from, finishes while the title is still being written.
QCoro::Task<void> NoteDetailPageController::titleAfterSummary(LifeToken alive, NoteDetailPageController* page,
                                                              NoteModelWork* work, NoteDetailController* controller,
                                                              QString transcript, QString language) {
    auto titling = work->autoTitle(controller, transcript, language);
    const std::optional<QString> title = co_await titling;
    // Without a title the field keeps its text and nothing is said. The pointer is followed only
    // after alive has been checked.
    if (!title || !alive || !page->mounted_) co_return;
    page->titleField_ = *title;
    emit page->fieldsChanged();
}

}  // namespace quillora
