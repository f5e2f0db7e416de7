// On this desktop a backup goes through the save dialog of the container's share sheet:
// it lands where the user chose and the screen names that place.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/database/app_database.h"
#include "core/helpers/share_sheet.h"
#include "app/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "app/providers/settings_providers.h"
#include "features/settings/utils/import_export_utils.h"
#include "core/utils/logger.h"
#include "fake_import_export_view.h"
#include "fakes/scripted_save_file_dialog.h"
#include "core/notes/repositories/projects_repository.h"
#include "l10n/l10n_delegate.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

// Runs the real share sheet read from the container over a temporary database that holds one
// project, with only the dialog and the view replaced by scripted ones. A test sets the dialog's
// answer first, then calls backUp(), then reads the dialog's requests, the disk and the view's
// events.
class BackupSavedWhereChosen : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::setPrinter([](const QString&) {});
        // One private home serves every test of the program: each starts with no documents.
        QDir(documents()).removeRecursively();
        // Both overrides are in place before the first read from the container, which is the
        // repository call at the end of SetUp.
        const QString file = dir.filePath("quillora.db");
        container.overrideWithValue(appDatabaseProvider, std::make_shared<AppDatabase>([file] { return file; }));
        // The type argument is spelled out because the pointer's own type is the scripted class;
        // naming the interface lets it convert.
        container.overrideWithValue<SaveFileDialog>(saveFileDialogProvider, dialog);
        TaskWaiter::wait(container.read(projectsRepositoryProvider)
                             .createProject("Kept", "#000000", "📁", std::nullopt, QString("kept")));
    }
    // The printer is set through a static call and outlives the fixture, so each test puts it
    // back.
    void TearDown() override { Logger::resetPrinter(); }

    void backUp() {
        ImportExportUtils utils(view, container, container.read(shareSheetProvider), lookupL10n("en"));
        TaskWaiter::wait(utils.exportDatabase());
    }

    // SetUp deletes this folder with all its contents, so the program must run with a home
    // directory of its own.
    static QString documents() { return QDir::homePath() + QStringLiteral("/Documents"); }

    QTemporaryDir dir;
    ProviderContainer container;
    // Shared with the container, so a test can script answers and read requests on the very object
    // the share sheet uses.
    std::shared_ptr<ScriptedSaveFileDialog> dialog = std::make_shared<ScriptedSaveFileDialog>();
    FakeImportExportView view;
};

TEST_F(BackupSavedWhereChosen, TheDialogOpensInTheDocumentsFolderWithTheBackupsNameAndTheFileLandsThere) {
    backUp();

    ASSERT_EQ(dialog->requests.size(), 1) << view.events.join(" | ").toStdString();
    EXPECT_EQ(dialog->requests[0].folder, documents());
    // The time part uses hyphens where a clock has colons, as in
    // quillora_backup_2024-03-05T14-07-09.db.
    EXPECT_TRUE(QRegularExpression("^quillora_backup_\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d\\.db$")
                    .match(dialog->requests[0].fileName)
                    .hasMatch())
        << dialog->requests[0].fileName.toStdString();
    const QString saved = documents() + QLatin1Char('/') + dialog->requests[0].fileName;
    QFile copy(saved);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << saved.toStdString();
    // An SQLite file begins with these 15 characters and a zero byte, 16 bytes in all.
    EXPECT_TRUE(copy.read(16).startsWith("SQLite format 3")) << "a database, not an empty or partial file";
    EXPECT_FALSE(QFile::exists(saved + ".part"));
    EXPECT_EQ(view.events.last(), "success: Saved to " + saved) << view.events.join(" | ").toStdString();
}

TEST_F(BackupSavedWhereChosen, ACancelledDialogWritesNothingAndSaysNothingAlarming) {
    dialog->answers = {std::nullopt};
    backUp();

    // One request proves the export got as far as the dialog, so the empty folder below is the
    // result of cancelling.
    ASSERT_EQ(dialog->requests.size(), 1);
    // A folder that was never created also lists as empty, so this holds whether or not Documents
    // exists.
    EXPECT_TRUE(QDir(documents()).entryList(QDir::Files).isEmpty());
    for (const QString& event : view.events) {
        EXPECT_FALSE(event.startsWith("error:")) << event.toStdString();
        EXPECT_FALSE(event.startsWith("success:")) << event.toStdString();
    }
}

TEST_F(BackupSavedWhereChosen, AChosenPlaceThatCannotBeWrittenIsAnExportError) {
    // The temporary directory exists but missing-folder does not, so a file cannot be created at
    // this path.
    dialog->answers = {dir.filePath("missing-folder/backup.db")};
    backUp();

    EXPECT_FALSE(QFile::exists(dir.filePath("missing-folder/backup.db")));
    ASSERT_FALSE(view.events.isEmpty());
    EXPECT_TRUE(view.events.last().startsWith("error: Export error: ")) << view.events.join(" | ").toStdString();
    EXPECT_TRUE(view.events.last().contains("missing-folder/backup.db")) << view.events.last().toStdString();
}

}  // namespace
}  // namespace quillora::test
