#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorotimer.h>
#include <utility>

#include "core/database/system_project_ids.h"
#include "core/helpers/share_exception.h"
#include "core/services/cleanup/database_cleanup_store.h"
#include "core/services/cleanup/trash_cleanup_service.h"
#include "core/services/export/project_export_service.h"
#include "core/services/security/sealed_value.h"
#include "core/services/security/vault_service.h"
#include "core/widgets/vault_password_form.h"
#include "core/storage/app_storage_directory_resolver.h"
#include "core/widgets/snackbar_queue.h"
#include "fakes/fake_timer_scheduler.h"
#include "fakes/in_memory_secure_storage.h"
#include "features/projects/screens/projects_screen_controller.h"
#include "core/services/notes/notes_repository.h"
#include "core/notes/repositories/projects_repository.h"
#include "l10n/l10n_delegate.h"
#include "l10n/l10n_scope.h"
#include "support/scripted_password_dialog.h"
#include "support/test_database.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora::test {
namespace {

class ProjectsScreenControllerTest : public ::testing::Test {
protected:
    ProjectsScreenControllerTest() {
        awaitTask(t.db().initSystemProjects());
        t.execute("INSERT INTO projects (id, name, icon, color, is_system) VALUES "
                  "('work', 'Work', 'W', '#22C55E', 0), ('home', 'Home', 'H', 'not a colour', 0)");
        auto note = [&](const QString& id, const QString& project, const QString& extra = "") {
            t.execute("INSERT INTO notes (id, title, transcript_raw, project_id" + QString(extra.isEmpty() ? "" : ", ") +
                          extra.section('=', 0, 0) + ") VALUES (?, 'T', 'words', ?" +
                          QString(extra.isEmpty() ? "" : ", ") + extra.section('=', 1) + ")",
                      {id, project});
        };
        note("w1", "work");
        note("w2", "work");
        note("w3", "work", "is_archived=1");
        note("h1", "home");
        note("s1", "system-scratchpad-project");
        t.execute("INSERT INTO notes (id, title) VALUES ('inbox1', 'T'), ('inbox2', 'T')");
        t.execute("INSERT INTO notes (id, title, project_id, previous_project_id, trashed_at) "
                  "VALUES ('gone', 'T', 'system-trash-project', 'work', 1)");
    }

    // The store, the vault and the message bar; no model, export or share sheet.
    ProjectsScreenController::Dependencies deps() {
        ProjectsScreenController::Dependencies d;
        d.projects = &projects;
        d.database = &t.db();
        d.notes = &notes;
        d.vault = &vault;
        d.messages = &messages;
        d.trash = &trash;
        return d;
    }
    // Those and the export service, transcripts as the text to share, and a share sheet
    // that appends what it is given to `shared`.
    ProjectsScreenController::Dependencies textShareDeps(ProjectExportService& exports, QStringList& shared) {
        ProjectsScreenController::Dependencies d = deps();
        d.exports = &exports;
        d.exportContentType = []() -> QCoro::Task<QString> { co_return QStringLiteral("transcript"); };
        d.shareText = [&shared](QString text, QString) -> QCoro::Task<void> {
            shared << text;
            co_return;
        };
        return d;
    }
    std::unique_ptr<ProjectsScreenController> make(const QString& selected = QString()) {
        auto c = std::make_unique<ProjectsScreenController>(deps(), selected);
        awaitTask(c->load());
        return c;
    }
    QVariantMap tileOf(const ProjectsScreenController& c, const QString& kind, const QString& id = QString()) {
        for (const QVariant& v : c.tiles())
            if (v.toMap()["kind"] == kind && (id.isEmpty() || v.toMap()["id"] == id)) return v.toMap();
        return {};
    }
    Note stored(const QString& id) { return *awaitTask(t.db().getNoteById(id)); }
    // Answers the next password request of `c` with `password`. A wrong one is said in the
    // dialog (kept in `rejections`), where the user then cancels.
    void answerPasswordWith(ProjectsScreenController& c, const QString& password) {
        VaultPasswordPrompt* prompt = c.passwordPrompt();
        const auto later = [prompt](QString text) { QTimer::singleShot(0, prompt, [prompt, text] { prompt->answer(text); }); };
        QObject::connect(prompt, &VaultPasswordPrompt::opened, prompt, [later, password] { later(password); },
                         Qt::SingleShotConnection);
        const auto wrong = std::make_shared<QMetaObject::Connection>(QObject::connect(
            prompt, &VaultPasswordPrompt::rejected, prompt,
            [this, later](const QString& key) {
                rejections << key;
                later(QString());
            },
            Qt::SingleShotConnection));
        // This answer's question ends with the dialog.
        QObject::connect(prompt, &VaultPasswordPrompt::closed, prompt, [wrong] { QObject::disconnect(*wrong); },
                         Qt::SingleShotConnection);
    }
    QStringList rejections;

    TestDatabase t;
    std::shared_ptr<InMemorySecureStorage> storage = std::make_shared<InMemorySecureStorage>();
    VaultService vault{t.db(), storage};
    NotesRepository notes{t.db(), vault};
    ProjectsRepository projects{t.db()};
    SnackbarQueue messages;
    DatabaseCleanupStore cleanupStore{t.db()};
    FakeTimerScheduler timers;
    TrashCleanupService trash{cleanupStore, timers, {}, []() -> QCoro::Task<int> { co_return 24; }};
};

TEST_F(ProjectsScreenControllerTest, TileCountsMatchTheStore) {
    auto c = make("work");
    QStringList kinds;
    for (const QVariant& v : c->tiles()) kinds << v.toMap()["kind"].toString();
    EXPECT_EQ(kinds.mid(0, 5), (QStringList{"all", "archive", "scratchpad", "calls", "trash"}));
    EXPECT_EQ(c->userProjectCount(), 2);
    // All notes: the inbox plus the user projects' active notes (not the scratchpad's).
    EXPECT_EQ(tileOf(*c, "all")["count"], 2 + 2 + 1);
    EXPECT_EQ(tileOf(*c, "archive")["count"], 1);
    EXPECT_EQ(tileOf(*c, "scratchpad")["count"], 1);
    EXPECT_EQ(tileOf(*c, "trash")["count"], 1);
    EXPECT_EQ(tileOf(*c, "project", "work")["count"], 2);
    EXPECT_TRUE(tileOf(*c, "project", "work")["highlighted"].toBool());
    EXPECT_FALSE(tileOf(*c, "all")["highlighted"].toBool());
    EXPECT_EQ(tileOf(*c, "project", "home")["colorValue"].toUInt(), 0xFF6366F1u);  // unreadable colour

    const QVariantMap all = tileOf(*c, "all")["result"].toMap();
    EXPECT_EQ(all.keys(), (QStringList{"icon", "id", "name"}));
    EXPECT_FALSE(all["id"].isValid());
    EXPECT_EQ(tileOf(*c, "trash")["result"].toMap()["id"], "__trash__");

    EXPECT_FALSE(awaitTask(c->createProjectTask("   ", "📁", "#6366F1")));
    EXPECT_TRUE(awaitTask(c->createProjectTask("  New  ", "📁", "#6366F1")));
    EXPECT_EQ(c->userProjectCount(), 3);
    EXPECT_EQ(messages.text(), "Project created");
}

// Each system tile counts what its list shows when opened: while the vault is closed the
// notes of a locked project (its archived and trashed ones too) are in none of them, and
// emptying the Trash leaves those it did not show. A locked project's own tile counts
// its notes, which its list shows after the password.
TEST_F(ProjectsScreenControllerTest, TheListsCountWhatTheyShowWhateverIsLocked) {
    auto c = make();
    answerPasswordWith(*c, "secret1");
    awaitTask(c->lockProjectTask("work"));
    const auto shownCounts = [&] {
        QList<VoiceNote> all = awaitTask(notes.getActiveNotes());
        all.removeIf([](const VoiceNote& n) { return n.projectId && SystemProjectIds::contains(*n.projectId); });
        return QList<int>{int(all.size()), int(awaitTask(notes.getArchivedNotes()).size()),
                          int(awaitTask(notes.getTrashedNotes()).size())};
    };
    const auto tileCounts = [&] {
        return QList<int>{tileOf(*c, "all")["count"].toInt(), tileOf(*c, "archive")["count"].toInt(),
                          tileOf(*c, "trash")["count"].toInt()};
    };
    EXPECT_EQ(tileCounts(), (QList<int>{5, 1, 1})) << "open vault: every note";
    EXPECT_EQ(tileCounts(), shownCounts());

    vault.lock();
    awaitTask(c->load());
    EXPECT_EQ(tileCounts(), (QList<int>{3, 0, 0})) << "closed vault: the inbox and Home only";
    EXPECT_EQ(tileCounts(), shownCounts());
    EXPECT_EQ(c->trashCount(), 0);
    EXPECT_EQ(tileOf(*c, "project", "work")["count"], 2);

    c->emptyTrash();
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.text() == "Trash emptied (0)"; }, 5000)) << messages.text().toStdString();
    EXPECT_TRUE(awaitTask(t.db().getNoteById("gone"))) << "a note nobody saw in the Trash is not deleted";

    ASSERT_TRUE(awaitTask(vault.unlock("secret1")));
    awaitTask(c->load());
    EXPECT_EQ(tileCounts(), (QList<int>{5, 1, 1}));
    EXPECT_EQ(tileCounts(), shownCounts());
}

TEST_F(ProjectsScreenControllerTest, LockingSetsTheVaultUpOnceAndRemovingTheLockAsksForThePasswordWhenLocked) {
    auto c = make();
    QSignalSpy asked(c->passwordPrompt(), &VaultPasswordPrompt::opened);
    answerPasswordWith(*c, "secret1");
    awaitTask(c->lockProjectTask("work"));
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked[0][0], int(VaultPasswordForm::Setup));
    EXPECT_TRUE(tileOf(*c, "project", "work")["locked"].toBool());
    EXPECT_TRUE(VaultCipher::isEncrypted(stored("w1").title));
    EXPECT_TRUE(VaultCipher::isEncrypted(stored("gone").title));  // trashed from the project

    vault.lock();
    answerPasswordWith(*c, "wrong!");
    awaitTask(c->removeLockTask("work"));
    EXPECT_EQ(rejections, QStringList{"vaultWrongPassword"});
    EXPECT_TRUE(tileOf(*c, "project", "work")["locked"].toBool());
    EXPECT_TRUE(VaultCipher::isEncrypted(stored("w1").title));

    answerPasswordWith(*c, "secret1");
    awaitTask(c->removeLockTask("work"));
    EXPECT_EQ(asked.count(), 3);
    EXPECT_EQ(asked[2][0], int(VaultPasswordForm::Unlock));
    EXPECT_FALSE(tileOf(*c, "project", "work")["locked"].toBool());
    EXPECT_EQ(stored("w1").title, "T");
    EXPECT_EQ(stored("gone").title, "T");
}

TEST_F(ProjectsScreenControllerTest, DeletingALockedProjectOpensItsNotesFirst) {
    auto c = make();
    answerPasswordWith(*c, "secret1");
    awaitTask(c->lockProjectTask("work"));
    vault.lock();

    // Cancelling the password leaves the project as it was.
    answerPasswordWith(*c, "");
    awaitTask(c->deleteProjectTask("work"));
    EXPECT_TRUE(awaitTask(t.db().getProjectById("work")).has_value());

    answerPasswordWith(*c, "secret1");
    awaitTask(c->deleteProjectTask("work"));
    EXPECT_FALSE(awaitTask(t.db().getProjectById("work")).has_value());
    EXPECT_EQ(stored("w1").title, "T");
    EXPECT_EQ(stored("w1").projectId, std::nullopt);
    EXPECT_EQ(messages.text(), "Project deleted");
}

TEST_F(ProjectsScreenControllerTest, ASynthesisIsSavedAsANoteOnceAndViewingReusesIt) {
    auto c = make();
    ProjectsScreenController::Dependencies d = deps();
    d.synthesize = [](QString) -> QCoro::Task<SynthesisResult> { co_return SynthesisResult::success("The whole story"); };
    ProjectsScreenController withModel(d, QString());
    awaitTask(withModel.load());
    QSignalSpy opened(&withModel, &ProjectsScreenController::openNote);
    awaitTask(withModel.synthesizeTask("work"));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(messages.text(), "Synthesis saved as note");
    EXPECT_EQ(int(std::get<long long>(t.scalar("SELECT count(*) FROM notes WHERE transcription_provider = 'synthesis'"))), 1);

    withModel.viewSynthesis("work");
    (void)QTest::qWaitFor([&] { return (opened.count()) == (2); }, 2000);
    ASSERT_EQ(opened.count(), 2);
    EXPECT_EQ(opened[1][0], opened[0][0]);
    EXPECT_EQ(int(std::get<long long>(t.scalar("SELECT count(*) FROM notes WHERE transcription_provider = 'synthesis'"))), 1);

    d.synthesize = [](QString) -> QCoro::Task<SynthesisResult> { co_return SynthesisResult::noTranscripts(); };
    ProjectsScreenController empty(d, QString());
    awaitTask(empty.load());
    awaitTask(empty.synthesizeTask("home"));
    EXPECT_EQ(messages.text(), "No notes to synthesize");
}

TEST_F(ProjectsScreenControllerTest, AChangeTheStoreRefusesSaysSoAndReloads) {
    auto c = make();
    QSignalSpy shown(&messages, &SnackbarQueue::shown);
    t.execute("CREATE TRIGGER refuse BEFORE UPDATE ON projects BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    QSignalSpy changed(c.get(), &ProjectsScreenController::changed);
    ASSERT_TRUE(c->editProject("work", "Renamed", "W", "#22C55E"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!shown.isEmpty() && !c->loading()); }, 3000));
    EXPECT_EQ(shown.last()[1], "error");
    // Told by its kind; the store's own words are for the log.
    const L10n en = lookupL10n("en");
    EXPECT_EQ(shown.last()[0].toString(), en.error(en.errorDatabase()));
    EXPECT_GE(changed.count(), 2);  // the reload ran
    EXPECT_EQ(tileOf(*c, "project", "work")["name"], "Work");
}

TEST_F(ProjectsScreenControllerTest, TheTextShareUsesTheExportSettingAndSaysWhenNoNoteHasThatText) {
    ProjectExportService exports(notes, projects, AppStorageDirectoryResolver::instance(), {{}, {}, {}, {}, shownErrorText});
    QString contentType = "transcript";
    QStringList shared;
    ProjectsScreenController::Dependencies d = deps();
    d.exports = &exports;
    d.exportContentType = [&]() -> QCoro::Task<QString> { co_return std::as_const(contentType); };
    d.shareText = [&](QString text, QString subject) -> QCoro::Task<void> {
        shared << subject + "\n" + text;
        co_return;
    };
    ProjectsScreenController c(d, QString());
    awaitTask(c.load());
    QSignalSpy shown(&messages, &SnackbarQueue::shown);

    c.shareAsText("home");
    (void)QTest::qWaitFor([&] { return (shown.count()) == (1); }, 3000);
    ASSERT_EQ(shown.count(), 1);
    ASSERT_EQ(shared.size(), 1);
    EXPECT_TRUE(shared[0].startsWith("H Home\n")) << shared[0].toStdString();
    EXPECT_TRUE(shared[0].contains("words"));
    EXPECT_EQ(shown.last()[0], "Copied to clipboard");

    // No note of the project has a summary: the service's own error, and nothing shared.
    contentType = "summary";
    c.shareAsText("home");
    (void)QTest::qWaitFor([&] { return (shown.count()) == (2); }, 3000);
    ASSERT_EQ(shown.count(), 2);
    EXPECT_EQ(shown.last()[1], "error");
    EXPECT_FALSE(shown.last()[0].toString().startsWith("Export failed"));
    EXPECT_EQ(shared.size(), 1);

    // The text went to the clipboard, and the page says that in its own language.
    L10nScope german(QStringLiteral("de"));
    ProjectsScreenController::Dependencies inGerman = textShareDeps(exports, shared);
    inGerman.l10n = &german;
    ProjectsScreenController page(inGerman, QString());
    awaitTask(page.load());
    page.shareAsText("home");
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 3, 3000);
    EXPECT_EQ(shared.size(), 2);
    EXPECT_EQ(shown.last()[0], "In die Zwischenablage kopiert");
}

// A locked project's notes as one text leave in clear: the page says so and asks for the
// password, also while the vault is open. Cancelled or wrong, nothing is shared, the
// vault stays as it was and the notes stay sealed.
TEST_F(ProjectsScreenControllerTest, ALockedProjectsTextIsSharedOnlyAfterThePasswordAndIsSaidToBeUnencrypted) {
    ProjectExportService exports(notes, projects, AppStorageDirectoryResolver::instance(), {{}, {}, {}, {}, shownErrorText});
    QStringList shared;
    ProjectsScreenController c(textShareDeps(exports, shared), QString());
    awaitTask(c.load());
    answerPasswordWith(c, "secret1");
    awaitTask(c.lockProjectTask("work"));
    ASSERT_TRUE(vault.isUnlocked());

    const QString warning = lookupL10n("en").lockedProjectCopyUnencrypted();
    EXPECT_TRUE(warning.contains("not encrypted"));
    // A wrong password is said in the dialog, which stays open for the next try; only
    // the warning and the outcome reach the message bar.
    struct Case {
        const char* name;
        QStringList typed;
        bool closedBefore;
        bool shares;
        QString lastSaid;
    };
    const QList<Case> cases{{"cancelled", {""}, false, false, warning},
                            {"wrong, then cancelled", {"wrong"}, false, false, warning},
                            {"wrong, then right", {"wrong", "secret1"}, false, true, "Copied to clipboard"},
                            {"wrong, then cancelled, vault closed", {"wrong"}, true, false, warning},
                            {"right, vault closed", {"secret1"}, true, true, "Copied to clipboard"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.closedBefore) vault.lock();
        shared.clear();
        VaultPasswordPrompt* prompt = c.passwordPrompt();
        ScriptedPasswordDialog dialog(prompt, k.typed);
        QSignalSpy asked(prompt, &VaultPasswordPrompt::opened);
        QSignalSpy shown(&messages, &SnackbarQueue::shown);

        c.shareAsText("work");
        // The gtest checks of the waits: QTRY's failures would not reach gtest.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.closed == 1; }, 5000));
        const int said = k.shares ? 2 : 1;
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.count() >= said; }, 5000)) << shown.count();
        QTest::qWait(50);
        EXPECT_EQ(shown.count(), said);
        ASSERT_EQ(asked.count(), 1);
        EXPECT_EQ(asked[0][0].toInt(), int(VaultPasswordForm::Unlock));
        const QStringList wrong = k.typed.contains("wrong") ? QStringList{"vaultWrongPassword"} : QStringList();
        EXPECT_EQ(dialog.rejections, wrong);
        EXPECT_FALSE(dialog.openAtRejection.contains(false)) << "a wrong password closed the dialog";
        EXPECT_EQ(shown[0][0], warning);
        EXPECT_EQ(shown[0][1], "warning");
        EXPECT_EQ(shown.last()[0], k.lastSaid);
        ASSERT_EQ(shared.size(), k.shares ? 1 : 0);
        if (k.shares) {
            EXPECT_TRUE(shared[0].contains("words"));
        }
        EXPECT_EQ(vault.isUnlocked(), !k.closedBefore || k.shares);
        EXPECT_TRUE(VaultCipher::isEncrypted(stored("w1").transcriptRaw));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !prompt->waiting(); }, 5000));
    }
}

TEST_F(ProjectsScreenControllerTest, ALockedProjectsArchiveLivesOnlyWhileItIsShared) {
    QTemporaryDir temp;
    const LockedExportRegistry registry(temp.filePath("support/locked_exports.txt"));
    ProjectExportService::Options options;
    options.failureText = shownErrorText;
    options.temporaryDirectory = [&] { return temp.filePath("out"); };
    options.lockedArchiveStarting = [&](const QString& path) { registry.remember(path); };
    QDir().mkpath(temp.filePath("out"));
    ProjectExportService exports(notes, projects, AppStorageDirectoryResolver::instance(), options);
    t.execute("UPDATE projects SET is_locked = 1 WHERE id = 'work'");
    // Open, so that the export needs no password (its own test is below).
    awaitTask(vault.setUp("secret1"));

    struct Sharing {
        QString path;
        bool existed = false;
        bool listed = false;
    } seen;
    bool shareFails = false;
    ProjectsScreenController::Dependencies d = deps();
    d.exports = &exports;
    d.lockedExports = registry;
    QStringList savedTo{"/home/u/Documents/work.zip"};
    d.shareFile = [&](QString path, QString) -> QCoro::Task<QStringList> {
        seen = {path, QFile::exists(path), registry.files().contains(path)};
        if (shareFails) throw ShareException::notSaved("/home/u/Documents/work.zip", "No space left on device");
        co_return QStringList(savedTo);  // a copy: QCoro moves from a returned lvalue
    };
    ProjectsScreenController c(d, QString());
    awaitTask(c.load());

    // Locked: listed before it was written, deleted and unlisted once shared.
    awaitTask(c.exportZipTask("work", false));
    EXPECT_TRUE(seen.existed);
    EXPECT_TRUE(seen.listed);
    EXPECT_FALSE(QFile::exists(seen.path));
    EXPECT_TRUE(registry.files().isEmpty());
    EXPECT_EQ(messages.text(), "Saved to /home/u/Documents/work.zip");

    // The user cancelled the save dialog: nothing is said, the archive still goes.
    savedTo.clear();
    QSignalSpy afterCancel(&messages, &SnackbarQueue::shown);
    awaitTask(c.exportZipTask("work", false));
    EXPECT_TRUE(afterCancel.isEmpty()) << messages.text().toStdString();
    EXPECT_FALSE(QFile::exists(seen.path));

    // A share sheet that fails takes the archive with it, and says why in the page's words.
    shareFails = true;
    awaitTask(c.exportZipTask("work", false));
    EXPECT_TRUE(seen.existed);
    EXPECT_FALSE(QFile::exists(seen.path));
    EXPECT_TRUE(registry.files().isEmpty());
    EXPECT_EQ(messages.text(), "Export failed: Cannot write /home/u/Documents/work.zip");

    // The page closes while the share sheet is open: the archive still goes, and the
    // closed page says nothing.
    d.shareFile = [&](QString path, QString) -> QCoro::Task<QStringList> {
        seen = {path, QFile::exists(path), registry.files().contains(path)};
        QTimer sheet;
        sheet.setSingleShot(true);
        sheet.start(300);
        co_await sheet;
        co_return QStringList{"/home/u/Documents/work.zip"};
    };
    seen = {};
    QSignalSpy shown(&messages, &SnackbarQueue::shown);
    auto* page = new ProjectsScreenController(d, QString());
    awaitTask(page->load());
    page->exportZip("work", false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!seen.path.isEmpty() && QFile::exists(seen.path)); }, 2000));
    delete page;
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!QFile::exists(seen.path)); }, 2000));
    EXPECT_TRUE(registry.files().isEmpty());
    EXPECT_TRUE(shown.isEmpty());

    // Not locked: the archive is the user's, left for the share sheet's target.
    shareFails = false;
    awaitTask(c.exportZipTask("home", false));
    EXPECT_FALSE(seen.listed);
    EXPECT_TRUE(QFile::exists(seen.path));
}

// An archive that cannot be written is told in the page's language by its cause; the
// system's own English reason stays in the log.
TEST_F(ProjectsScreenControllerTest, AnArchiveThatCannotBeWrittenIsToldInThePagesLanguage) {
    QTemporaryDir temp;
    ProjectExportService::Options options;
    options.failureText = shownErrorText;
    options.temporaryDirectory = [&] { return temp.filePath("no/such/folder"); };
    options.clock = [] { return QDateTime::fromMSecsSinceEpoch(1700000000000); };
    ProjectExportService exports(notes, projects, AppStorageDirectoryResolver::instance(), options);
    L10nScope german(QStringLiteral("de"));
    exports.setTexts([&german] { return german.current(); });
    ProjectsScreenController::Dependencies d = deps();
    d.exports = &exports;
    d.l10n = &german;
    d.shareFile = [](QString, QString) -> QCoro::Task<QStringList> { co_return QStringList{}; };
    ProjectsScreenController c(d, QString());
    awaitTask(c.load());

    awaitTask(c.exportZipTask("home", false));
    EXPECT_EQ(messages.text(), "Export fehlgeschlagen: quillora_Home_1700000000000.zip kann nicht geschrieben werden");

    german.setLocale(QStringLiteral("ja"));
    awaitTask(c.exportZipTask("home", false));
    EXPECT_EQ(messages.text(), lookupL10n("ja").exportProjectError("quillora_Home_1700000000000.zip を書き込めません"));
}

// The lock flag and the sealed texts travel between devices, the vault does not. Where
// this device has no vault, or another one, removing the lock (or deleting the project,
// which removes it first) says so in the page's language and leaves every row as it was:
// the project locked and its texts sealed for the vault that can open them.
TEST_F(ProjectsScreenControllerTest, ALockFromAnotherDevicesVaultStaysAndSaysSo) {
    const QByteArray foreignKey(32, 'k');
    const auto sealed = [&](const QString& text) { return "QU_ENC:" + SealedValue::seal(foreignKey, text); };
    t.execute("UPDATE projects SET is_locked = 1 WHERE id = 'work'");
    t.execute("UPDATE notes SET title = ?, transcript_raw = ? WHERE id = 'w1'", {sealed("Plan"), sealed("secret words")});
    t.execute("UPDATE notes SET title = ? WHERE id = 'w2'", {sealed("Second")});
    const auto rows = [&] {
        QStringList all;
        for (const char* id : {"w1", "w2", "w3", "gone"}) {
            const Note n = stored(id);
            all << n.title.value_or("-") + "|" + n.transcriptRaw.value_or("-") + "|" + n.projectId.value_or("-");
        }
        all << QString::number(std::get<long long>(t.scalar("SELECT is_locked FROM projects WHERE id = 'work'")));
        all << std::get<QString>(t.scalar("SELECT coalesce(group_concat(updated_at), '') FROM notes"));
        return all;
    };
    L10nScope german(QStringLiteral("de"));
    ProjectsScreenController::Dependencies d = deps();
    d.l10n = &german;
    struct Case {
        const char* name;
        QString vaultPassword;  // empty: no vault on this device
    };
    for (const Case& c : {Case{"no vault here", ""}, Case{"another vault here", "mine-123"}}) {
        SCOPED_TRACE(c.name);
        if (!c.vaultPassword.isEmpty()) {
            awaitTask(vault.setUp(c.vaultPassword));
            vault.lock();
        }
        ProjectsScreenController page(d, QString());
        awaitTask(page.load());
        const QStringList before = rows();
        QSignalSpy asked(page.passwordPrompt(), &VaultPasswordPrompt::opened);
        for (bool deleting : {false, true}) {
            answerPasswordWith(page, c.vaultPassword);
            messages.showMessage("-");
            awaitTask(deleting ? page.deleteProjectTask("work") : page.removeLockTask("work"));
            EXPECT_EQ(messages.text(), lookupL10n("de").vaultLockOtherDevice()) << deleting;
            EXPECT_EQ(rows(), before) << deleting;
            EXPECT_TRUE(awaitTask(t.db().getProjectById("work")).has_value());
            EXPECT_TRUE(page.project("work")["locked"].toBool());
        }
        // No new vault is offered for the project; a vault of this device is opened first.
        EXPECT_EQ(vault.isUnlocked(), !c.vaultPassword.isEmpty());
        EXPECT_EQ(asked.count(), c.vaultPassword.isEmpty() ? 0 : 1);
        EXPECT_EQ(awaitTask(vault.isSetUp()), !c.vaultPassword.isEmpty());
    }
}

// A locked project's synthesis, its view and its export while the vault is closed ask for
// the password first; cancelled, nothing is sent to the model or written, and the page
// says that the project is locked.
TEST_F(ProjectsScreenControllerTest, ALockedProjectsNotesWaitForThePassword) {
    int asked = 0;
    QStringList exported;
    ProjectExportService exports(notes, projects, AppStorageDirectoryResolver::instance(), {{}, {}, {}, {}, shownErrorText});
    ProjectsScreenController::Dependencies d = textShareDeps(exports, exported);
    d.synthesize = [&](QString id) -> QCoro::Task<SynthesisResult> {
        ++asked;
        // What the model would be given: the project's notes as the repository reads them now.
        for (const VoiceNote& note : co_await notes.getNotesByProject(id)) exported << note.transcript.value_or("");
        co_return SynthesisResult::success("The whole story");
    };
    ProjectsScreenController c(d, QString());
    awaitTask(c.load());
    answerPasswordWith(c, "secret1");
    awaitTask(c.lockProjectTask("work"));
    vault.lock();
    QSignalSpy passwords(c.passwordPrompt(), &VaultPasswordPrompt::opened);
    const auto synthesisNotes = [&] {
        return int(std::get<long long>(t.scalar("SELECT count(*) FROM notes WHERE transcription_provider = 'synthesis'")));
    };

    answerPasswordWith(c, "");
    awaitTask(c.synthesizeTask("work"));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(messages.text(), "This project is locked");
    answerPasswordWith(c, "");
    awaitTask(c.viewSynthesisTask("work"));
    EXPECT_EQ(synthesisNotes(), 0);
    EXPECT_EQ(messages.text(), "This project is locked");
    answerPasswordWith(c, "");
    c.shareAsText("work");
    (void)QTest::qWaitFor([&] { return (passwords.count()) == (3); }, 2000);
    ASSERT_EQ(passwords.count(), 3);
    QTest::qWait(50);
    EXPECT_TRUE(exported.isEmpty());
    EXPECT_EQ(passwords.count(), 3);
    EXPECT_FALSE(vault.isUnlocked());

    answerPasswordWith(c, "secret1");
    awaitTask(c.synthesizeTask("work"));
    EXPECT_EQ(passwords.count(), 4);
    EXPECT_TRUE(vault.isUnlocked());
    ASSERT_EQ(asked, 1);
    EXPECT_EQ(exported, (QStringList{"words", "words"}));
    EXPECT_EQ(messages.text(), "Synthesis saved as note");
    // The synthesis note lies in the locked project: sealed as it is written.
    EXPECT_TRUE(VaultCipher::isEncrypted(
        std::get<QString>(t.scalar("SELECT transcript_raw FROM notes WHERE transcription_provider = 'synthesis'"))));
}

}  // namespace
}  // namespace quillora::test
