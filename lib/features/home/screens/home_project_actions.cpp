#include "features/home/screens/home_project_actions.h"

#include "core/database/app_database.h"
#include "core/services/export/project_export_service.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "core/widgets/snackbar_queue.h"
#include "features/home/screens/home_controller.h"
#include "l10n/l10n.h"
#include "l10n/l10n_delegate.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

HomeProjectActions::HomeProjectActions(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)) {}

HomeProjectActions::~HomeProjectActions() { guard_.end(); }

void HomeProjectActions::say(const QString& text, bool error) {
    if (!deps_.snackbars) return;
    deps_.snackbars->show({text, error ? QStringLiteral("error") : QStringLiteral("info"), messageMs, {}, {}, {}});
}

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
    const LifeToken alive = guard_.token();
    const std::optional<ProjectModel> shown = currentProject();
    // A locked project's text is its notes in clear: it goes only with the password.
    if (shown && shown->isLocked) {
        const UnencryptedCopyConsent::Say say = [this, alive](const QString& text, const QString& kind) {
            if (alive && deps_.snackbars) deps_.snackbars->show({text, kind, messageMs, {}, {}, {}});
        };
        const std::function<L10n()> language = [this, alive] { return alive ? texts() : lookupL10n(QStringLiteral("en")); };
        const bool allowed =
            co_await UnencryptedCopyConsent::obtain(deps_.askVaultPassword, deps_.provePassword, say, language);
        if (!allowed || !alive) co_return;
        // The password may have opened the vault: the page shows the notes it hid.
        if (deps_.home->hasVaultKey() && !deps_.home->isVaultUnlocked()) deps_.home->setVaultUnlocked(true);
    }
    ProjectExportService* exports = deps_.exports;
    const std::function<QCoro::Task<QString>()> contentType = deps_.exportContentType;
    const auto shareText = deps_.shareText;
    const L10n language = texts();
    const MakeExport make = [exports, contentType, language](ProjectModel project) -> QCoro::Task<MadeExport> {
        const QString type = co_await contentType();
        const ProjectTextExportResult result = co_await exports->exportProjectAsText(project.id, type, language);
        co_return MadeExport{result.success, result.text, result.error};
    };
    const SendExport send = [shareText](QString text, QString subject,
                                        ProjectModel) -> QCoro::Task<std::optional<QStringList>> {
        auto sharing = shareText(text, subject);
        co_await sharing;
        co_return std::nullopt;
    };
    // Started in a statement of its own: g++ 12 destroys a co_await expression's temporaries twice.
    auto sending = sendProjectOut(make, send);
    co_await sending;
}

void HomeProjectActions::exportAsZip() { exportAsZipAsync(); }

QCoro::Task<void> HomeProjectActions::exportAsZipAsync() {
    ProjectExportService* exports = deps_.exports;
    const auto shareFile = deps_.shareFile;
    // Kept apart from the page: the archive goes even when the page closed meanwhile.
    const LockedExportRegistry lockedExports = deps_.lockedExports;
    const MakeExport make = [exports](ProjectModel project) -> QCoro::Task<MadeExport> {
        const ProjectExportResult result = co_await exports->exportProject(project.id, false);
        co_return MadeExport{result.success, result.filePath, result.error};
    };
    const SendExport send = [shareFile, lockedExports](QString path, QString subject,
                                                       ProjectModel project) -> QCoro::Task<std::optional<QStringList>> {
        std::exception_ptr failure;
        QStringList saved;
        try {
            auto sharing = shareFile(path, subject);
            saved = co_await sharing;
        } catch (...) {
            failure = std::current_exception();
        }
        // A locked project's archive carries its texts sealed but not its recordings: it lives only while shared.
        if (project.isLocked) lockedExports.discard(path);
        if (failure) std::rethrow_exception(failure);
        co_return saved;
    };
    auto sending = sendProjectOut(make, send);
    co_await sending;
}

// The page is busy from the start until the export is made; a failure to make or to send
// it is said, a sent one is reported, and nothing of the page is touched once it is gone.
QCoro::Task<void> HomeProjectActions::sendProjectOut(MakeExport make, SendExport send) {
    const LifeToken alive = guard_.token();
    const std::optional<ProjectModel> project = currentProject();
    if (!project) co_return;
    const QString subject = project->icon + QLatin1Char(' ') + project->shownName(texts());
    emit busyStarted(texts().exportingProject());
    try {
        auto making = make(*project);
        const MadeExport made = co_await making;
        if (!alive) co_return;
        emit busyEnded();
        if (!made.success || !made.made) {
            say(made.error.value_or(texts().unknownError()), true);
            co_return;
        }
        auto sending = send(*made.made, subject, *project);
        const std::optional<QStringList> saved = co_await sending;
        if (!alive) co_return;
        // A text went to the clipboard; a file is named where it was saved; a cancelled save
        // wrote nothing and says nothing.
        if (!saved) say(texts().copiedToClipboard());
        else if (!saved->isEmpty()) say(texts().fileSavedTo(saved->join(QStringLiteral(", "))));
    } catch (...) {
        if (!alive) co_return;
        emit busyEnded();
        say(loggedErrorText(texts(), std::current_exception(), QStringLiteral("[Home] Project export")), true);
    }
}

// AI context ---------------------------------------------------------------------------

void HomeProjectActions::editContext() {
    if (const std::optional<ProjectModel> project = currentProject())
        emit contextDialogRequested(project->context.value_or(QString()));
}

void HomeProjectActions::saveContext(const QString& text) { saveContextAsync(text); }
void HomeProjectActions::clearContext() { clearContextAsync(); }

QCoro::Task<void> HomeProjectActions::saveContextAsync(QString text) {
    const LifeToken alive = guard_.token();
    const std::optional<ProjectModel> project = currentProject();
    if (!project) co_return;
    const QString trimmed = text.trimmed();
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
    // A page closed during the write took its list with it.
    if (!alive) co_return;
    co_await home->refresh();
    if (alive) say(texts().contextSaved());
}

QCoro::Task<void> HomeProjectActions::clearContextAsync() {
    const LifeToken alive = guard_.token();
    const std::optional<ProjectModel> project = currentProject();
    if (!project) co_return;
    HomeController* home = deps_.home;
    try {
        co_await deps_.database->clearProjectContext(project->id);
    } catch (...) {
        Logger::print(QStringLiteral("[HOME] Context not cleared: ") + exceptionText(std::current_exception()));
        co_return;
    }
    if (!alive) co_return;
    co_await home->refresh();
    if (alive) say(texts().contextCleared());
}

}  // namespace quillora
