/*
 * Takes the shown project from the menu entry to a result sheet. The entry first passes the vault
 * gate, then either emits a request to choose, answered by `viewStoredSynthesis` or `regenerate`,
 * or goes straight to `doSynthesis`. Both ways end in `showResult`, which builds the sheet's
 * controller and hands it out by signal. Project data is read from the home controller's state at
 * each step rather than kept here, and work that waits holds a life token to check before it
 * touches members again.
 */
#include "features/home/screens/home_synthesis_controller.h"

#include "core/services/security/vault_cipher.h"
#include "core/utils/calendar_day.h"
#include "core/widgets/snackbar_queue.h"
#include "features/home/screens/home_controller.h"
#include "core/services/notes/notes_repository.h"
#include "core/services/notes/synthesis_notes.h"
#include "features/home/widgets/synthesis_result_sheet_controller.h"
#include "l10n/l10n.h"

namespace quillora {

namespace {
// Returns a copy, which stays valid when the state is replaced. No chosen project and an id
// missing from the map both give nullopt.
std::optional<ProjectModel> currentProject(const HomeState& state) {
    if (!state.currentProjectId) return std::nullopt;
    const auto found = state.projectsMap.constFind(*state.currentProjectId);
    if (found == state.projectsMap.constEnd()) return std::nullopt;
    return *found;
}

// The parameters are taken by value, so the coroutine's frame owns them while the save runs. Only
// `notes` is a bare pointer: the repository must outlive the save.
QCoro::Task<void> saveSynthesis(NotesRepository* notes, QString projectId, QString name, QString text, L10n texts) {
    co_await SynthesisNotes::saveOnce(*notes, projectId, name, text, texts);
}
}  // namespace

HomeSynthesisController::HomeSynthesisController(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)) {}

// Ends the tokens before any member is destroyed, so a coroutine that resumes later sees this and
// leaves.
HomeSynthesisController::~HomeSynthesisController() { guard_.end(); }

SynthesisResultSheetController* HomeSynthesisController::shownResult() const { return result_.data(); }

void HomeSynthesisController::synthesizeCurrentProject() { synthesizeCurrentProjectAsync(); }

QCoro::Task<void> HomeSynthesisController::synthesizeCurrentProjectAsync() {
    if (!deps_.home->state().currentProjectId) co_return;
    const LifeToken alive = guard_.token();
    const bool open = co_await LockedProjectGate::openShownProject(*deps_.home, deps_.openVault);
    if (!alive) co_return;
    if (!open) {
        sayError(deps_.texts().vaultProjectLocked());
        co_return;
    }
    // Read afresh after the wait, since the project may have been changed or cleared while the
    // password was asked.
    const HomeState& state = deps_.home->state();
    if (!state.currentProjectId) co_return;
    const std::optional<ProjectModel> project = currentProject(state);
    // A project missing from the map has no stored text to offer, so it goes on to a new
    // synthesis.
    if (project && !project->synthesisText.value_or(QString()).isEmpty()) {
        const QString date = project->synthesizedAt ? deps_.texts().formats().date(CalendarDay::of(*project->synthesizedAt)) : QString();
        emit choiceRequested(date);
        co_return;
    }
    co_await doSynthesis();
}

void HomeSynthesisController::sayError(const QString& text) {
    deps_.snackbars->show({text, QStringLiteral("error"), messageMs, {}, {}, {}});
}

// The answer comes some time after the choice was offered, so the project and its stored text are
// looked up and tested again.
void HomeSynthesisController::viewStoredSynthesis() {
    const std::optional<ProjectModel> project = currentProject(deps_.home->state());
    if (!project || project->synthesisText.value_or(QString()).isEmpty()) return;
    const QString text = deps_.home->readable(project->synthesisText).value_or(QString());
    // Still sealed: the vault closed, or another vault sealed it.
    if (VaultCipher::isEncrypted(text)) return sayError(deps_.texts().vaultProjectLocked());
    showResult(text);
}

void HomeSynthesisController::regenerate() { doSynthesis(); }

QCoro::Task<void> HomeSynthesisController::doSynthesis() {
    const std::optional<QString> projectId = deps_.home->state().currentProjectId;
    // The flag is set before the first wait, so a second call during a running synthesis returns
    // without another request or progress message.
    if (!projectId || isSynthesizing_) co_return;
    const LifeToken alive = guard_.token();
    isSynthesizing_ = true;
    emit synthesizingChanged();
    emit progressStarted(deps_.texts().synthesizing());
    const SynthesisResult result = co_await deps_.home->synthesizeProject(*projectId);
    // Nothing after this line may run once the controller is gone, as even resetting the flag
    // would write to a destroyed object.
    if (!alive) co_return;
    isSynthesizing_ = false;
    emit synthesizingChanged();
    emit progressEnded();
    const auto say = [this](const QString& text) { sayError(text); };
    if (result.isLocked()) {
        say(deps_.texts().vaultProjectLocked());
    } else if (result.hasNoTranscripts()) {
        say(deps_.texts().noNotesToSynthesize());
    } else if (result.isSuccess() && result.synthesis()) {
        // A success without a text does not come here but falls to the last branch, which says the
        // unknown error when the result has no message of its own.
        showResult(*result.synthesis());
    } else {
        const QString message = result.errorText(deps_.texts());
        say(message.isEmpty() ? deps_.texts().unknownError() : message);
    }
}

void HomeSynthesisController::showResult(const QString& text) {
    const HomeState& state = deps_.home->state();
    const QString projectId = state.currentProjectId.value_or(QString());
    const QString icon = state.currentProjectIcon.value_or(QString());
    const QString name = state.currentProjectName.value_or(QString());
    SynthesisResultSheetController::Dependencies d;
    NotesRepository* notes = deps_.notes;
    const QString noteName = name.isEmpty() ? QStringLiteral("Project") : name;
    // Not a coroutine itself: its captures would die with the sheet while the save runs.
    const L10n language = deps_.texts();
    d.saveAsNote = [notes, projectId, noteName, text, language]() {
        return saveSynthesis(notes, projectId, noteName, text, language);
    };
    d.copyText = deps_.copyText;
    d.snackbars = deps_.snackbars;
    d.texts = deps_.texts;
    // Deleted through the event loop, because the old sheet may still be in use at this moment.
    // The pointer clears itself if the sheet goes earlier.
    if (result_) result_->deleteLater();
    result_ = new SynthesisResultSheetController(std::move(d), icon, name, text, this);
    emit resultRequested(result_);
}

}  // namespace quillora
