/*
 * Checks that services read from one container work on the same database file, with only the
 * database location overridden. A project is created through the repository, exported by the
 * container's export service and read back from the archive by name. The same container then feeds
 * a database backup, which ends in a recording share sheet. The database override has to precede
 * the first read.
 */
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/database/app_database.h"
#include "core/helpers/share_sheet.h"
#include "app/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/settings/utils/import_export_utils.h"
#include "core/services/export/project_export_service.h"
#include "core/utils/logger.h"
#include "fakes/recording_share_sheet.h"
#include "fake_import_export_view.h"
#include "core/notes/repositories/projects_repository.h"
#include "l10n/l10n_delegate.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

// The container hands the actions the application's own database and export service.
TEST(ImportExportWiring, ContainerServicesBackUpAndExportTheSameStore) {
    Logger::setPrinter([](const QString&) {});
    QTemporaryDir dir;
    const QString file = dir.filePath("quillora.db");
    ProviderContainer container;
    container.overrideWithValue(appDatabaseProvider, std::make_shared<AppDatabase>([file] { return file; }));
    TaskWaiter::wait(container.read(projectsRepositoryProvider)
                         .createProject("Wired", "#000000", "📁", std::nullopt, QString("wired")));

    ProjectExportService& exporter = container.read(projectExportServiceProvider);
    EXPECT_EQ(&exporter, &container.read(projectExportServiceProvider)) << "one long-lived service";
    // The project is addressed by the id given at creation, "wired", while the archive is expected
    // to carry its name, "Wired".
    const ProjectExportResult archive = TaskWaiter::wait(exporter.exportProject("wired", false));
    ASSERT_TRUE(archive.success) << archive.error.value_or("").toStdString();
    // The path is dereferenced only because the assertion above leaves the test when the export
    // failed.
    EXPECT_EQ(TaskWaiter::wait(exporter.peekArchive(*archive.filePath))->projectName, "Wired");

    FakeImportExportView view;
    RecordingShareSheet share;
    // The recorder is passed in directly instead of being read from the container, so the backup's
    // path can be inspected afterwards.
    ImportExportUtils utils(view, container, share, lookupL10n("en"));
    TaskWaiter::wait(utils.exportDatabase());
    ASSERT_EQ(share.files.size(), 1) << view.events.join(" | ").toStdString();
    EXPECT_TRUE(QFileInfo(share.files[0]).fileName().startsWith("quillora_backup_"));
    EXPECT_GT(QFileInfo(share.files[0]).size(), 0);
    Logger::resetPrinter();
}

}  // namespace
}  // namespace quillora::test
