/*
 * Runs the home screen's actions on the selected project: sharing it as text or as a zip archive,
 * and changing the AI context stored with it. Sheets and dialogs are asked for through signals,
 * and the user's choice comes back as a call that starts a coroutine. These coroutines look the
 * project up afresh and hold their own copy of the alive flag, which they test after a wait before
 * they emit or show a message.
 */
#include "features/notes/screens/home_project_actions.h"

#include "core/database/app_database.h"
#include "core/services/export/project_export_service.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "core/widgets/snackbar_queue.h"
#include "features/notes/screens/home_controller.h"
#include "l10n/l10n.h"

namespace quillora {

HomeProjectActions::HomeProjectActions(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)) {}

// Coroutines still waiting share this flag through their copy of alive_; once it is false they
// leave without touching the destroyed object.
HomeProjectActions::~HomeProjectActions() { *alive_ = false; }

void HomeProjectActions::say(const QString& text, bool error) {
    if (!deps_.snackbars) return;
    deps_.snackbars->show({text, error ? QStringLiteral("error") : QStringLiteral("info"), messageMs, {}, {}, {}});
}

// Gives nothing when no project is selected or when the selected id isn't in the map. The actions
// below start from this and quietly do nothing in that case.
std::optional<ProjectModel> HomeProjectActions::currentProject() const {
    const HomeState& state = deps_.home->state();
    if (!state.currentProjectId || !state.projectsMap.contains(*state.currentProjectId)) return std::nullopt;
    return state.projectsMap.value(*state.currentProjectId);
}

// Export -------------------------------------------------------------------------------

void HomeProjectActions::exportCurrentProject() {
    const std::optional<ProjectModel> project = currentProject();
    if (!project) return;
    // The notes shown now, which a filter or search may narrow below the project's own.
    const int shown = int(deps_.home->state().notes.size());
    emit exportSheetRequested(project->icon, shown);
}

void HomeProjectActions::shareAsText() { shareAsTextAsync(); }

QCoro::Task<void> HomeProjectActions::shareAsTextAsync() {
    auto alive = alive_;
    const std::optional<ProjectModel> project = currentProject();
    if (!project) co_return;
    const QString subject = project->icon + QLatin1Char(' ') + project->name;
    emit busyStarted(texts().exportingProject());
    try {
        const QString type = co_await deps_.exportContentType();
        const ProjectTextExportResult result = co_await deps_.exports->exportProjectAsText(project->id, type);
        if (!*alive) co_return;
        // The busy mark ends before sharing starts, so it doesn't stay up while the share call is
        // awaited.
        emit busyEnded();
        if (!result.success || !result.text) {
            say(result.error.value_or(texts().unknownError()), true);
            co_return;
        }
        co_await deps_.shareText(*result.text, subject);
        if (*alive) say(texts().exportProjectSuccess());
    } catch (...) {
        if (!*alive) co_return;
        emit busyEnded();
        say(exceptionText(std::current_exception()), true);
    }
}

void HomeProjectActions::exportAsZip() { exportAsZipAsync(); }

QCoro::Task<void> HomeProjectActions::exportAsZipAsync() {
    auto alive = alive_;
    const std::optional<ProjectModel> project = currentProject();
    if (!project) co_return;
    const QString subject = project->icon + QLatin1Char(' ') + project->name;
    emit busyStarted(texts().exportingProject());
    try {
        const ProjectExportResult result = co_await deps_.exports->exportProject(project->id, false);
        if (!*alive) co_return;
        emit busyEnded();
        if (!result.success || !result.filePath) {
            say(result.error.value_or(texts().unknownError()), true);
            co_return;
        }
        // Kept apart from the page: the archive goes even when the page closed meanwhile.
        const LockedExportRegistry lockedExports = deps_.lockedExports;
        const QString path = *result.filePath;
        // A failed share is held back until the archive of a locked project has been discarded,
        // then thrown on to the handler below. Without this the failure would skip the discard and
        // leave the readable file behind.
        std::exception_ptr failure;
        try {
            co_await deps_.shareFile(path, subject);
        } catch (...) {
            failure = std::current_exception();
        }
        // A locked project's archive holds its notes in clear: it lives only while shared.
        if (project->isLocked) lockedExports.discard(path);
        if (failure) std::rethrow_exception(failure);
        if (*alive) say(texts().exportProjectSuccess());
    } catch (...) {
        if (!*alive) co_return;
        emit busyEnded();
        say(exceptionText(std::current_exception()), true);
    }
}

// AI context ---------------------------------------------------------------------------

void HomeProjectActions::editContext() {
    // A project without a context opens the dialog with an empty text.
    if (const std::optional<ProjectModel> project = currentProject())
        emit contextDialogRequested(project->context.value_or(QString()));
}

void HomeProjectActions::saveContext(const QString& text) { saveContextAsync(text); }
void HomeProjectActions::clearContext() { clearContextAsync(); }

// The text is taken by value because the caller's string may be gone once the coroutine has
// waited. Blank input clears the context: "  " trims to nothing and goes to clearProjectContext,
// while " abc " is stored as "abc".
QCoro::Task<void> HomeProjectActions::saveContextAsync(QString text) {
    auto alive = alive_;
    const std::optional<ProjectModel> project = currentProject();
    if (!project) co_return;
    const QString trimmed = text.trimmed();
    // Copied out of deps_ because the refresh below runs even when this object went during the
    // database call; the home list must show the stored change either way.
    HomeController* home = deps_.home;
    try {
        if (trimmed.isEmpty())
            co_await deps_.database->clearProjectContext(project->id);
        else
            co_await deps_.database->saveProjectContext(project->id, trimmed);
    } catch (...) {
        // The dialog has closed already: the failure is logged, not shown.
        Logger::print(QStringLiteral("[HOME] Context not stored: ") + exceptionText(std::current_exception()));
        co_return;
    }
    co_await home->refresh();
    if (*alive) say(texts().contextSaved());
}

QCoro::Task<void> HomeProjectActions::clearContextAsync() {
    auto alive = alive_;
    const std::optional<ProjectModel> project = currentProject();
    if (!project) co_return;
    HomeController* home = deps_.home;
    try {
        co_await deps_.database->clearProjectContext(project->id);
    } catch (...) {
        // A failed clear ends here, so neither the refresh nor the success message follows.
        Logger::print(QStringLiteral("[HOME] Context not cleared: ") + exceptionText(std::current_exception()));
        co_return;
    }
    co_await home->refresh();
    if (*alive) say(texts().contextCleared());
}

}  // namespace quillora
