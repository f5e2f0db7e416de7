// The data-transfer dialogs as the settings screen shows them: one action at a time, each
// dialog answered or dismissed, the web-address dialog looping with its error line, and a
// restore from a file that ends in the restart dialog with the backup's data in place.
#include "features/settings/utils/data_transfer_controller.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <utility>

#include "core/database/sql_connection.h"
#include "core/helpers/file_picker.h"
#include "core/services/export/project_export_service.h"
#include "core/storage/app_storage_directory_resolver.h"
#include "core/utils/logger.h"
#include "fakes/fake_vault_service.h"
#include "fakes/recording_share_sheet.h"
#include "core/services/notes/notes_repository.h"
#include "core/notes/repositories/projects_repository.h"
#include "l10n/l10n_scope.h"
#include "servers/loopback_http_server.h"
#include "support/backup_test_store.h"

namespace quillora::test {
namespace {

// Gives the same scripted answer to every request and records the extensions asked for, so the
// length of `asked` is the number of times a file dialog would have opened. An unset `next` stands
// for no file chosen.
class ScriptedFilePicker : public FilePicker {
public:
    std::optional<QString> next;
    QList<QStringList> asked;
    QCoro::Task<std::optional<QString>> pickFile(QStringList extensions) override {
        asked << extensions;
        // The const view forces a copy, so `next` keeps its value for a later pick.
        co_return std::as_const(next);
    }
};

// Plays the part of the settings screen: a test starts an action, waits for a dialog by its name,
// answers or cancels it, and waits until the controller is idle. Messages and exit requests are
// collected in members instead of being shown or carried out.
class DataTransferTest : public ::testing::Test, protected BackupTestStore {
protected:
    DataTransferTest() {
        DataTransferController::Dependencies deps;
        deps.utils = utilsDependencies();
        deps.filePicker = &picker;
        deps.l10n = &l10n;
        // Counting replaces quitting, which would end the test program itself.
        deps.exitApplication = [this] { ++exits; };
        controller = std::make_shared<DataTransferController>(std::move(deps));
        QObject::connect(controller.get(), &DataTransferController::message,
                         [this](const QString& text, const QString& kind) { messages << kind + ": " + text; });
    }

    // Polls the condition in steps of 10 ms, at most 500 times for the default 5000. QTest::qWait
    // runs the event loop, which lets the controller's pending work advance between checks. The
    // condition is tested before the first wait, so one that already holds returns at once, and
    // again at the end, so a change during the last step still counts.
    bool waitFor(const std::function<bool()>& done, int ms = 5000) {
        for (int waited = 0; waited < ms && !done(); waited += 10) QTest::qWait(10);
        return done();
    }
    bool waitForDialog(const QString& name) { return waitFor([&] { return controller->dialog() == name; }); }
    bool waitIdle() { return waitFor([&] { return !controller->busy(); }); }

    // The picker and the localisation are handed to the controller by address. They are declared
    // before it so that they are destroyed after the fixture lets go of it.
    ScriptedFilePicker picker;
    L10nScope l10n{QStringLiteral("en")};
    std::shared_ptr<DataTransferController> controller;
    QStringList messages;
    int exits = 0;
};

}  // namespace

TEST_F(DataTransferTest, ARestoreFromAFileEndsInTheRestartDialogWithTheBackupInPlace) {
    picker.next = backupFile("good.db");
    controller->importDatabase();
    ASSERT_TRUE(waitForDialog("confirmImport"));
    // An action counts as running while its dialog waits for an answer, which is what keeps a
    // second one out.
    EXPECT_TRUE(controller->busy());
    controller->answer(true);
    ASSERT_TRUE(waitForDialog("restart"));
    // The restart dialog stays open although the action itself has ended, so idle does not mean
    // that no dialog is shown.
    EXPECT_TRUE(waitIdle());
    EXPECT_EQ(picker.asked, QList<QStringList>{QStringList{}}) << "any file type";
    EXPECT_EQ(noteIds(t.path()), "restored");
    EXPECT_TRUE(messages.isEmpty());
    controller->cancelDialog();
    EXPECT_EQ(controller->dialog(), "restart") << "the restart dialog cannot be dismissed";
    controller->restartNow();
    EXPECT_EQ(exits, 1);
}

TEST_F(DataTransferTest, ARestoreShowsItsProgressAndCannotBeStartedAgainMeanwhile) {
    // Adds notes bulk1 to bulk2000, each with a title of 1000 characters, so the live store holds
    // about 2 MB when the restore begins.
    t.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
              "INSERT INTO notes (id, title) SELECT 'bulk' || i, printf('%.1000c', 'x') FROM n");
    picker.next = backupFile("good.db");
    QList<double> shares;
    QStringList percents;
    int picksWhileRunning = -1;
    QObject::connect(controller.get(), &DataTransferController::changed, controller.get(), [&] {
        // The signal also fires for other changes of state; only those under the restore's own
        // loading text are recorded.
        if (controller->loadingText() != l10n.current().importingDatabase()) return;
        const double share = controller->loadingProgress();
        // Repeated figures are dropped here, which is what allows the strict comparison further
        // down.
        if (!shares.isEmpty() && shares.last() == share) return;
        shares << share;
        percents << controller->loadingPercent();
        // The value -1 means the second press has not happened yet. It is made once, at the first
        // measured figure, when the restore is certain to be under way.
        if (share >= 0 && picksWhileRunning < 0) {
            // A second press on any action while the first restore runs.
            controller->importDatabase();
            controller->importProject();
            controller->importFromUrl();
            // The restore's own pick is the only one expected, so the count should be 1;
            // importProject would add another if it were let through.
            picksWhileRunning = picker.asked.size();
        }
    });
    controller->importDatabase();
    ASSERT_TRUE(waitForDialog("confirmImport"));
    controller->answer(true);
    ASSERT_TRUE(waitForDialog("restart"));
    ASSERT_GE(shares.size(), 2) << "no figure was shown";
    EXPECT_EQ(shares.first(), -1.0) << "the bar runs without a value until the work is measured";
    // Index 0 is the -1 of the unmeasured bar and index 1 the first real figure, so comparison
    // starts at 2. For -1, 0, 0.5, 1 it checks 0.5 against 0 and 1 against 0.5.
    for (qsizetype i = 2; i < shares.size(); ++i) EXPECT_GT(shares[i], shares[i - 1]) << "figure " << i;
    EXPECT_EQ(shares.last(), 1.0);
    EXPECT_EQ(percents.last(), "100%");
    EXPECT_EQ(picksWhileRunning, 1) << "a second action started under the first";
    EXPECT_EQ(controller->loadingProgress(), -1.0) << "the restart dialog has no bar";
    EXPECT_EQ(noteIds(t.path()), "restored");
}

TEST_F(DataTransferTest, AnActionDoesNotStartTwice) {
    controller->importDatabase();
    ASSERT_TRUE(waitForDialog("confirmImport"));
    controller->importFromUrl();
    controller->importDatabase();
    // Gives the event loop time to show the effect of a second start, which would otherwise go
    // unnoticed.
    QTest::qWait(20);
    EXPECT_EQ(controller->dialog(), "confirmImport") << "the second start is refused while the first runs";
    controller->cancelDialog();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(picker.asked.isEmpty()) << "cancelled before the file dialog";
    EXPECT_EQ(noteIds(t.path()), "live");
}

TEST_F(DataTransferTest, ANonDatabaseFileIsRefusedBeforeAnythingChanges) {
    // The file has a database extension and the 15 readable characters of the SQLite header, but
    // lacks the zero byte that completes it. Neither the name nor the readable text may be enough
    // to pass.
    QFile bad(work.filePath("BACKUP.DB"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("SQLite format 3");
    bad.close();
    picker.next = bad.fileName();
    controller->importDatabase();
    ASSERT_TRUE(waitForDialog("confirmImport"));
    controller->answer(true);
    ASSERT_TRUE(waitIdle());
    // Comparing the whole list also proves that nothing else was reported.
    EXPECT_EQ(messages, QStringList{"error: " + l10n.current().importErrorInvalidFile()});
    EXPECT_EQ(controller->dialog(), "");
    EXPECT_EQ(noteIds(t.path()), "live");
}

// In a German interface a refused restore is told in German, whatever the service wrote
// for its log, and the live data stays.
TEST_F(DataTransferTest, ARefusedRestoreIsToldInTheLanguageOfTheInterface) {
    const QString newer = work.filePath("newer.db");
    {
        // The block limits the connection's life, so it is gone before the controller gets the
        // file.
        SqlConnection db = SqlConnection::open(newer);
        db.executeScript(QStringLiteral("CREATE TABLE notes (id TEXT PRIMARY KEY)"));
        // The refusal must quote this number, which ties the message to the file's schema version
        // and not to some other failure.
        db.setUserVersion(99);
    }
    l10n.setLocale(QStringLiteral("de"));
    picker.next = newer;
    controller->importDatabase();
    ASSERT_TRUE(waitForDialog("confirmImport"));
    controller->answer(true);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(messages, QStringList{"error: Import fehlgeschlagen: Die Datenbank wurde von einer neueren Version von "
                                    "Quillora erstellt (Schemaversion 99)"});
    EXPECT_EQ(noteIds(t.path()), "live");
}

TEST_F(DataTransferTest, TheUrlDialogLoopsWithItsErrorLineUntilCancelled) {
    controller->importFromUrl();
    ASSERT_TRUE(waitForDialog("url"));
    EXPECT_EQ(controller->urlErrorLine(), "");
    controller->answer(QStringLiteral("ftp://example.org/backup.db"));
    // The dialog is named "url" both before and after a refused address, so the error line is the
    // only sign that the answer was processed.
    ASSERT_TRUE(waitFor([&] { return !controller->urlErrorLine().isEmpty(); }));
    EXPECT_EQ(controller->urlErrorLine(), l10n.current().importErrorInvalidUrl());
    EXPECT_EQ(controller->urlFieldText(), "ftp://example.org/backup.db") << "the field keeps the text";
    EXPECT_EQ(controller->dialog(), "url");

    LoopbackHttpServer server;
    ASSERT_TRUE(server.listen());
    // Every request gets a 404 from this machine, so the failure does not depend on an outside
    // network.
    server.respondAlways(LoopbackHttpServer::Response::text(404, "gone"));
    controller->answer(server.baseUrl().toString() + "/backup.db");
    // Waiting for the number matters: the line may still hold the error of the previous round, so
    // a check for any text could pass too early.
    ASSERT_TRUE(waitFor([&] { return controller->urlErrorLine().contains("404"); }));
    EXPECT_EQ(controller->dialog(), "url") << "download errors stay in the dialog";
    EXPECT_TRUE(messages.isEmpty()) << "never in a snackbar";

    controller->cancelDialog();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(controller->dialog(), "");
    EXPECT_EQ(noteIds(t.path()), "live");
}

TEST_F(DataTransferTest, LeavingTheScreenEndsAnOpenDialogSilently) {
    controller->importFromUrl();
    ASSERT_TRUE(waitForDialog("url"));
    // Hiding the screen has to finish the waiting action as a cancel would, otherwise the
    // controller would stay busy with a dialog nobody can answer.
    controller->setShown(false);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(controller->dialog(), "");
    EXPECT_TRUE(messages.isEmpty());
    controller->importDatabase();
    QTest::qWait(20);
    EXPECT_FALSE(controller->busy()) << "nothing starts from a closed screen";
}

TEST_F(DataTransferTest, TheImportTargetDialogListsTheArchiveAndTheProjects) {
    t.execute("INSERT INTO projects (id, name, icon) VALUES ('p1', 'Ideas', '💡')");
    // A real archive is made from the new project, which has no notes; hence the label for a count
    // of 0 below.
    const auto exported = awaitTask(exporter.exportProject(QStringLiteral("p1"), false));
    ASSERT_TRUE(exported.success);
    picker.next = exported.filePath;
    controller->importProject();
    ASSERT_TRUE(waitForDialog("importTarget"));
    EXPECT_EQ(picker.asked, QList<QStringList>{QStringList{"zip"}});
    const QVariantMap archive = controller->importArchive();
    // The avatar is the first letter of the project's name, not its stored icon.
    EXPECT_EQ(archive.value("avatar"), "I");
    EXPECT_EQ(archive.value("name"), "Ideas");
    EXPECT_EQ(archive.value("notesLine"), l10n.current().noteCountLabel(0));
    QStringList names;
    for (const QVariant& p : controller->importProjects()) names << p.toMap().value("name").toString();
    EXPECT_TRUE(names.contains("Ideas"));

    // The answer is a project's id, not the name shown in the list.
    controller->answer(QStringLiteral("p1"));
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith("success: ")) << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains("Ideas"));
}

// The store keeps the system lists' names in the language they were seeded in; the dialog
// names them in the interface's, and offers no Trash to import into.
TEST_F(DataTransferTest, TheImportTargetsAreTheListsANoteCanLiveInByTheirNamesInTheInterfaceLanguage) {
    t.execute("INSERT INTO projects (id, name, icon) VALUES ('p1', 'Ideas', '💡')");
    const auto exported = awaitTask(exporter.exportProject(QStringLiteral("p1"), false));
    ASSERT_TRUE(exported.success);
    // Each case pairs a language with names that must appear in it. "Ideas" is a user's own
    // project and reads the same in all three.
    const struct {
        const char* language;
        QStringList names;
    } cases[] = {
        {"en", {"Scratchpad", "Calls", "Ideas"}},
        {"de", {"Notizblock", "Anrufe", "Ideas"}},
        {"fr", {"Bloc-notes", "Appels", "Ideas"}},
    };
    for (const auto& c : cases) {
        // The language changes before the import starts, so the list built for the dialog is
        // already in it.
        l10n.setLocale(QString::fromLatin1(c.language));
        picker.next = exported.filePath;
        // Cleared for each language, so the check for exactly one message holds in every round.
        messages.clear();
        controller->importProject();
        ASSERT_TRUE(waitForDialog("importTarget"));
        QStringList ids, names;
        for (const QVariant& p : controller->importProjects()) {
            ids << p.toMap().value("id").toString();
            names << p.toMap().value("name").toString();
        }
        // Checked by id, because the name of the Trash would differ with the language.
        EXPECT_FALSE(ids.contains("system-trash-project")) << c.language;
        for (const QString& n : c.names) EXPECT_TRUE(names.contains(n)) << c.language << " lacks " << n.toStdString();
        // These are the names as stored. Seeing one in the list would mean the stored text was
        // shown without translation.
        for (const char* stored : {"Hovory", "Rýchle poznámky", "Kôš"})
            EXPECT_FALSE(names.contains(QString::fromUtf8(stored))) << c.language << " shows " << stored;

        // Importing into a system list makes the success message name it too, so the translation
        // is checked there as well as in the dialog.
        controller->answer(QStringLiteral("system-calls-project"));
        ASSERT_TRUE(waitIdle());
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().contains(l10n.current().callsProjectName())) << messages.first().toStdString();
        EXPECT_FALSE(messages.first().contains("Hovory")) << messages.first().toStdString();
    }
}

TEST_F(DataTransferTest, ABackupGoesToTheShareSheet) {
    controller->exportDatabase();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(share.files.size(), 1);
    EXPECT_TRUE(share.files.first().contains("quillora_backup_"));
    // Opening the shared file as a database and finding the live note shows that it is a usable
    // copy, not just a file with the right name.
    EXPECT_EQ(noteIds(share.files.first()), "live");
    EXPECT_EQ(controller->loadingText(), "");
}

}  // namespace quillora::test
