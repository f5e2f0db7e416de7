/*
 * Runs the sheet that shows one synthesis: it renders the text for display, copies it and saves it
 * through the caller's coroutine. A save raises the busy flag, waits, lowers the flag, then shows
 * a message and, on success, asks the sheet to close. The life guard and the shown flag decide how
 * much of that still happens after the wait.
 */
#include "features/home/widgets/synthesis_result_sheet_controller.h"

#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "core/widgets/snackbar_queue.h"
#include "l10n/l10n.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

SynthesisResultSheetController::SynthesisResultSheetController(Dependencies dependencies, QString projectIcon,
                                                               QString projectName, QString text, QObject* parent)
    : QObject(parent),
      deps_(std::move(dependencies)),
      projectIcon_(std::move(projectIcon)),
      projectName_(std::move(projectName)),
      text_(std::move(text)) {}

SynthesisResultSheetController::~SynthesisResultSheetController() { guard_.end(); }

QString SynthesisResultSheetController::textHtml() const {
    // Escaping comes first; done after the replacement, it would turn the inserted line breaks
    // into visible text.
    QString body = text_.toHtmlEscaped();
    body.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<div style=\"line-height:150%\">") + body + QStringLiteral("</div>");
}

// The task is dropped here: a QCoro task starts at once and runs on without being awaited.
void SynthesisResultSheetController::saveAsNote() { save(); }

QCoro::Task<bool> SynthesisResultSheetController::save() {
    // A second call during a running save ends here, so a double tap stores one note.
    if (isSaving_ || !deps_.saveAsNote) co_return false;
    const LifeToken alive = guard_.token();
    isSaving_ = true;
    emit savingChanged();
    bool saved = false;
    QString failure;
    try {
        co_await deps_.saveAsNote();
        saved = true;
    } catch (...) {
        Logger::print(QStringLiteral("[SynthesisResult] Saving as note failed: ") + exceptionText(std::current_exception()));
        failure = shownErrorText(deps_.texts(), std::current_exception());
    }
    // Once the object is gone no member may be touched, so only the local result is returned.
    if (!alive) co_return saved;
    isSaving_ = false;
    emit savingChanged();
    // The busy flag is already reset at this point; a closed sheet just gets no message and no
    // close request.
    if (!shown_) co_return saved;
    if (saved) {
        deps_.snackbars->show({deps_.texts().synthesisSavedAsNote(), QStringLiteral("info"), savedMessageMs, {}, {}, {}});
        emit closeRequested();
    } else {
        deps_.snackbars->show({deps_.texts().errorSaving(failure), QStringLiteral("error"), savedMessageMs, {}, {}, {}});
    }
    co_return saved;
}

void SynthesisResultSheetController::copy() {
    if (deps_.copyText) deps_.copyText(text_);
    deps_.snackbars->show({deps_.texts().copiedToClipboard(), QStringLiteral("info"), copiedMessageMs, {}, {}, {}});
}

}  // namespace quillora
