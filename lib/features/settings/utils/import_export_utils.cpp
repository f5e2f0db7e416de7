/*
 * Carries out the database export, the two database imports and the project import as coroutines
 * that reach the user only through the view. After waiting on the user or on a service, a flow
 * checks `isShown()` and ends quietly if the screen has gone. Most failures are caught where they
 * occur, kept as text and shown once the progress dialog is closed. A restored database ends in
 * the restart dialog, an imported project in a success message. The view and the services are held
 * by reference or pointer and must outlive the running flow.
 */
#include "features/settings/utils/import_export_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/database/app_database.h"
#include "core/helpers/share_sheet.h"
#include "app/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/backup/backup_downloader.h"
#include "core/services/backup/backup_url_input.h"
#include "core/services/backup/database_backup_exception.h"
#include "core/services/backup/database_backup_service.h"
#include "features/settings/utils/import_export_view.h"
#include "core/services/backup/sqlite_file_check.h"
#include "core/services/export/archive_error_text.h"
#include "core/services/export/project_export_service.h"
#include "core/utils/logger.h"
#include "core/notes/repositories/projects_repository.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

namespace {

// The time stamp inside a backup's file name ("quillora_backup_" stamp ".db").
// An error shown in a snackbar or under the address field: its first line, cut short.
QString shortError(const QString& error) { return Logger::truncate(error.section(QLatin1Char('\n'), 0, 0), 200); }

// The failure in the user's language; its English wording goes to the log.
QString toldAndLogged(const char* action, std::exception_ptr error, const L10n& l10n) {
    Logger::print(QStringLiteral("[%1] ").arg(QLatin1String(action)) + ArchiveErrorText::of(error));
    return shownErrorText(l10n, error);
}

// Cuts by length without checking the name: from "quillora_backup_ABC.db" the 16 characters of the
// prefix and the 3 of ".db" go, leaving "ABC".
QString stampOf(const QString& backupPath) {
    QString name = QFileInfo(backupPath).fileName();
    name.remove(0, QStringLiteral("quillora_backup_").size());
    name.chop(3);
    return name;
}

}  // namespace

ImportExportUtils::ImportExportUtils(ImportExportView& view, Dependencies dependencies, L10n l10n)
    : view_(view), deps_(std::move(dependencies)), l10n_(std::move(l10n)) {}

// Leaves the last three dependencies empty, so `temporaryDirectory()` falls back to the system's
// temporary path.
ImportExportUtils::ImportExportUtils(ImportExportView& view, ProviderContainer& container, ShareSheet& shareSheet,
                                     L10n l10n)
    : ImportExportUtils(view,
                        Dependencies{&container.read(appDatabaseProvider), &container.read(projectsRepositoryProvider),
                                     &container.read(projectExportServiceProvider),
                                     &container.read(networkAccessManagerProvider), &shareSheet, {}, {}, {}},
                        std::move(l10n)) {}

QString ImportExportUtils::temporaryDirectory() const {
    return deps_.temporaryDirectory ? deps_.temporaryDirectory() : QDir::tempPath();
}

void ImportExportUtils::_showLoading(const QString& text) { view_.showLoading(text); }

void ImportExportUtils::_showError(const QString& text) { view_.showError(text); }

TransferProgressCallback ImportExportUtils::_progressToView() {
    // Captures `this`, so the callback must not be used after this object is gone. Reports that
    // arrive once the screen has closed are dropped.
    return [this](const TransferProgress& progress) {
        if (view_.isShown()) view_.showProgress(progress);
    };
}

QCoro::Task<void> ImportExportUtils::exportDatabase() {
    _showLoading(l10n_.preparingExport());
    DatabaseBackupService backup(*deps_.database, {deps_.temporaryDirectory, deps_.clock});
    QString path;
    QString error;
    bool notFound = false;
    try {
        path = co_await backup.exportDatabase(_progressToView());
    } catch (const DatabaseBackupException& e) {
        // `error` is filled in this case too, which is why `notFound` has to be tested before it
        // further down.
        notFound = e.reason() == DatabaseBackupException::Reason::databaseNotFound;
        error = toldAndLogged("Export", std::current_exception(), l10n_);
    } catch (...) {
        error = toldAndLogged("Export", std::current_exception(), l10n_);
    }
    if (!view_.isShown()) co_return;
    view_.hideLoading();
    if (notFound) {
        _showError(l10n_.databaseNotFound());
        co_return;
    }
    if (!error.isEmpty()) {
        _showError(l10n_.exportError(error));
        co_return;
    }
    // For a file "quillora_backup_ABC.db" the subject reads "Quillora Backup ABC".
    const QString subject = QStringLiteral("Quillora Backup ") + stampOf(path);
    const QStringList files{path};
    QStringList saved;
    try {
        saved = co_await deps_.shareSheet->shareFiles(files, subject);
    } catch (...) {
        error = toldAndLogged("Export", std::current_exception(), l10n_);
    }
    if (!view_.isShown()) co_return;
    if (!error.isEmpty()) _showError(l10n_.exportError(error));
    // A backup the user saved somewhere is named there; a cancelled one says nothing.
    else if (!saved.isEmpty()) view_.showSuccess(l10n_.fileSavedTo(saved.join(QStringLiteral(", "))));
}

QCoro::Task<void> ImportExportUtils::importDatabase() {
    const bool confirmed = co_await view_.confirmDatabaseImport();
    if (!confirmed || !view_.isShown()) co_return;

    std::optional<QString> file;
    QString error;
    try {
        // No extension is requested from the picker, so the name is checked after the choice.
        const QStringList anyFile;
        file = co_await view_.pickFile(anyFile);
    } catch (...) {
        error = toldAndLogged("Import", std::current_exception(), l10n_);
    }
    if (!view_.isShown()) co_return;
    if (!error.isEmpty()) {
        _showError(l10n_.importError(shortError(error)));
        co_return;
    }
    if (!file) co_return;
    // Both tests must pass before the restore begins: the suffix, compared case-sensitively so
    // that "copy.DB" is refused, and the SQLite header, which catches another kind of file merely
    // named ".db".
    if (!file->endsWith(QLatin1String(".db")) || !SqliteFileCheck::fileHasSqliteHeader(*file)) {
        _showError(l10n_.importErrorInvalidFile());
        co_return;
    }

    _showLoading(l10n_.importingDatabase());
    DatabaseBackupService backup(*deps_.database, {deps_.temporaryDirectory, deps_.clock});
    try {
        co_await backup.restoreFrom(*file, _progressToView());
    } catch (...) {
        error = toldAndLogged("Import", std::current_exception(), l10n_);
    }
    if (!view_.isShown()) co_return;
    view_.hideLoading();
    if (!error.isEmpty()) {
        _showError(l10n_.importError(shortError(error)));
        co_return;
    }
    view_.showRestartDialog();
}

// Returns an empty string on success, otherwise the line to show under the address field. The
// caller keeps ownership of the file and removes it.
QCoro::Task<QString> ImportExportUtils::restoreDownload(QString path) {
    // A server can answer 200 with a web page, so the content is checked before anything is
    // restored.
    if (!SqliteFileCheck::fileHasSqliteHeader(path)) co_return l10n_.importErrorInvalidFile();
    DatabaseBackupService backup(*deps_.database, {deps_.temporaryDirectory, deps_.clock});
    QString error;
    // The download's bar is full: the restore shows its own.
    _showLoading(l10n_.importingDatabase());
    try {
        co_await backup.restoreFrom(path, _progressToView());
    } catch (...) {
        error = toldAndLogged("Import", std::current_exception(), l10n_);
    }
    co_return error.isEmpty() ? QString() : l10n_.importError(shortError(error));
}

QCoro::Task<void> ImportExportUtils::importFromUrl() {
    QString fieldText;
    QString errorLine;
    // One path serves every attempt of the loop below.
    const QString target = QDir(temporaryDirectory()).filePath(downloadFileName());
    BackupDownloader downloader(*deps_.network, deps_.download);
    // Each unsuccessful round returns to the address dialog with the text and reason left in
    // `fieldText` and `errorLine`. The loop ends when the user cancels, the screen closes or a
    // restore succeeds.
    for (;;) {
        const std::optional<QString> answer = co_await view_.askUrl(fieldText, errorLine);
        if (!view_.isShown() || !answer) co_return;
        const BackupUrlInput input = BackupUrlInput::parse(*answer);
        // Kept before the address is judged, so an invalid entry is offered again for correction.
        fieldText = input.fieldText;
        if (!input.url) {
            errorLine = l10n_.importErrorInvalidUrl();
            continue;
        }

        // The callback refers to `downloader` in this coroutine's frame, so it must not be called
        // after the flow ends. `hideLoading()` and a plain `showLoading()` in the controller both
        // discard it.
        view_.showCancellableLoading(l10n_.downloadingDatabase(), [&downloader] { downloader.cancel(); });
        int status = 0;
        QString error;
        bool cancelled = false;
        try {
            status = co_await downloader.download(*input.url, target, _progressToView());
        } catch (const DatabaseBackupException& e) {
            cancelled = e.reason() == DatabaseBackupException::Reason::cancelled;
            error = toldAndLogged("Import", std::current_exception(), l10n_);
        } catch (...) {
            error = toldAndLogged("Import", std::current_exception(), l10n_);
        }
        if (!view_.isShown()) {
            QFile::remove(target);
            co_return;
        }
        // Cancelling arrives as an exception and fills `error` as well, so it has to be handled
        // first or it would be reported as a failure.
        if (cancelled) {
            // Back to the address, which the user may want to correct.
            view_.hideLoading();
            // Otherwise the reason of an earlier attempt would reappear, although this one was
            // stopped on purpose.
            errorLine.clear();
            QFile::remove(target);
            continue;
        }
        if (!error.isEmpty()) {
            view_.hideLoading();
            errorLine = l10n_.importError(shortError(error));
            QFile::remove(target);
            continue;
        }
        // An HTTP refusal is reported through the status, not as an exception: a 404 leads back to
        // the dialog with "404" in its line.
        if (status != 200) {
            view_.hideLoading();
            errorLine = l10n_.importErrorDownloadFailed(QString::number(status));
            continue;
        }
        // The result doubles as the next round's error line: empty leads to the restart dialog,
        // any text reopens the address dialog. The download is deleted either way.
        errorLine = co_await restoreDownload(target);
        QFile::remove(target);
        if (!view_.isShown()) co_return;
        view_.hideLoading();
        if (errorLine.isEmpty()) {
            view_.showRestartDialog();
            co_return;
        }
    }
}

QCoro::Task<void> ImportExportUtils::importProject() {
    std::optional<QString> file;
    QString error;
    try {
        const QStringList zip{QStringLiteral("zip")};
        file = co_await view_.pickFile(zip);
    } catch (...) {
        error = toldAndLogged("Import", std::current_exception(), l10n_);
    }
    if (!view_.isShown()) co_return;
    if (!error.isEmpty()) {
        _showError(l10n_.importProjectError(error));
        co_return;
    }
    if (!file) co_return;

    // The archive is only peeked at here, so an unsuitable file is turned down before the user is
    // asked for a target.
    const auto metadata = co_await deps_.projectExport->peekArchive(*file);
    if (!view_.isShown()) co_return;
    if (!metadata) {
        _showError(l10n_.invalidProjectArchive());
        co_return;
    }
    QList<ProjectModel> projects = co_await deps_.projects->getAllProjects();
    if (!view_.isShown()) co_return;
    // Notes brought into the Trash would lie there without a time to be emptied by.
    projects.removeIf([](const ProjectModel& p) { return p.isTrash(); });
    // The list is handed over as a copy, because it is needed again below to find the chosen
    // project's name.
    const std::optional<QString> target = co_await view_.chooseImportTarget(projects, *metadata);
    if (!view_.isShown() || !target) co_return;

    _showLoading(l10n_.importingProject());
    std::optional<QString> targetId;
    // An empty answer means no existing project was chosen, which the import expects as an absent
    // id rather than an empty one.
    if (!target->isEmpty()) targetId = *target;
    ProjectImportResult result;
    try {
        result = co_await deps_.projectExport->importProject(*file, targetId, _progressToView());
    } catch (...) {
        // An exception is turned into a failed result, so both kinds of failure end in the same
        // message below.
        result = ProjectImportResult::failure(shownErrorText(l10n_, std::current_exception()));
    }
    if (!view_.isShown()) co_return;
    view_.hideLoading();
    if (result.success) {
        // Starts from the name the import reports; if an existing project was the target, its
        // displayed name replaces it. Without a target, `targetId` equals no id and the reported
        // name stays.
        QString name = result.projectName.value_or(QString());
        for (const ProjectModel& p : projects)
            if (targetId == p.id) name = p.shownName(l10n_);
        view_.showSuccess(l10n_.importProjectSuccess(name, result.importedNotes));
    }
    else
        _showError(l10n_.importProjectError(result.error.value_or(l10n_.unknownError())));
}

}  // namespace quillora
