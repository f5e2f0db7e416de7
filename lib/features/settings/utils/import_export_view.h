#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/backup/transfer_progress.h"
#include "core/services/export/project_export_metadata.h"
#include "core/notes/models/project_model.h"

namespace quillora {

// The dialogs and messages of the settings screen's data-transfer actions, as
// ImportExportUtils drives them.
class ImportExportView {
public:
    virtual ~ImportExportView() = default;

    // Whether the settings screen is still shown; checked after every wait.
    virtual bool isShown() const = 0;

    // The progress dialog that cannot be dismissed, and its close.
    virtual void showLoading(const QString& text) = 0;
    // A progress dialog with a cancel button that calls `cancel`; closed by hideLoading.
    // A view without one shows the plain progress dialog.
    virtual void showCancellableLoading(const QString& text, std::function<void()> cancel) {
        (void)cancel;
        showLoading(text);
    }
    // How far the work under the progress dialog now shown has come; every showLoading
    // starts over without a figure.
    virtual void showProgress(const TransferProgress& progress) = 0;
    virtual void hideLoading() = 0;
    // Red and green snackbars.
    virtual void showError(const QString& text) = 0;
    virtual void showSuccess(const QString& text) = 0;
    // The dialog that cannot be dismissed and whose one button ends the application.
    virtual void showRestartDialog() = 0;

    // "Import Database" with its warning; true only for the import button.
    virtual QCoro::Task<bool> confirmDatabaseImport() = 0;
    // The open-file dialog for one file; no extensions: any file. May throw.
    virtual QCoro::Task<std::optional<QString>> pickFile(QStringList extensions) = 0;
    // The URL dialog showing `fieldText` and, when not empty, `errorLine`; the trimmed
    // text on download, nothing on cancel.
    virtual QCoro::Task<std::optional<QString>> askUrl(QString fieldText, QString errorLine) = 0;
    // The import target dialog: the empty text for a new project, a project id, or nothing.
    virtual QCoro::Task<std::optional<QString>> chooseImportTarget(QList<ProjectModel> projects,
                                                                   ProjectExportMetadata archive) = 0;
};

}  // namespace quillora
