#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

#include "core/services/backup/backup_downloader.h"
#include "l10n/l10n.h"

class QNetworkAccessManager;

namespace quillora {

class AppDatabase;
class ImportExportView;
class ProjectExportService;
class ProjectsRepository;
class ProviderContainer;
class ShareSheet;

// The settings screen's data-transfer actions: back the database up for the share
// sheet, restore it from a picked file or a web address, and import a project archive
// into a new or an existing project. Made fresh for each action; every outcome is shown
// through the view, and an action ends silently once the screen is gone.
class ImportExportUtils {
public:
    struct Dependencies {
        AppDatabase* database = nullptr;
        ProjectsRepository* projects = nullptr;
        ProjectExportService* projectExport = nullptr;
        QNetworkAccessManager* network = nullptr;
        ShareSheet* shareSheet = nullptr;
        // Where backups and downloads go. Default: the system's temporary folder.
        std::function<QString()> temporaryDirectory{};
        std::function<QDateTime()> clock{};
        // Time-out and size cap of a restore from a web address.
        BackupDownloader::Limits download{};
    };

    ImportExportUtils(ImportExportView& view, Dependencies dependencies, L10n l10n);
    // Over the container's database, repositories and export service.
    ImportExportUtils(ImportExportView& view, ProviderContainer& container, ShareSheet& shareSheet, L10n l10n);

    QCoro::Task<void> exportDatabase();
    QCoro::Task<void> importDatabase();
    QCoro::Task<void> importFromUrl();
    QCoro::Task<void> importProject();

    static QString downloadFileName() { return QStringLiteral("imported_backup.db"); }

private:
    void _showLoading(const QString& text);
    // Hands a service's progress to the progress dialog while the screen is shown.
    TransferProgressCallback _progressToView();
    void _showError(const QString& text);
    QString temporaryDirectory() const;
    // Restores from the downloaded file; answers the error line, empty on success.
    QCoro::Task<QString> restoreDownload(QString path);

    ImportExportView& view_;
    Dependencies deps_;
    L10n l10n_;
};

}  // namespace quillora
