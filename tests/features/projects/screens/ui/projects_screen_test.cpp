// The projects page in the root view's chain over a real store and vault: a project is
// locked and freed again through its options sheet and the password dialog, its notes
// sealed on disk, hidden from the home list and shown whole again; it is exported as an
// archive that imports back as a new project; a new project gets the icon and colour
// picked in its dialog. Pictures of the page, its options, its dialogs and sheets in
// English and Russian pass the glyph and clipping checks.
#include <QFileInfo>
#include <QSignalSpy>
#include <QQuickStyle>
#include <QTest>
#include <gtest/gtest.h>

#include "core/services/cleanup/database_cleanup_store.h"
#include "core/services/cleanup/trash_cleanup_service.h"
#include "core/services/export/project_export_service.h"
#include "fakes/fake_timer_scheduler.h"
#include "core/storage/app_storage_directory_resolver.h"
#include "features/home/screens/home_controller.h"
#include "features/projects/screens/projects_screen_controller.h"
#include "support/note_pages_rig.h"
#include "support/home_test_rig.h"
#include "support/task_waiter.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora::test {
namespace {

// The program's own style, as the application sets it: the pictures show what a person sees.
const bool kMaterialStyle = [] {
    // Runs during static initialisation, before a test can build a view. Qt Quick Controls takes
    // its style before the first QML that imports it is loaded, so setting it inside a test or the
    // fixture could come too late.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return true;
}();

// The four text columns of a note exactly as the database holds them. The defaulted comparison
// covers all four and tells a missing value from an empty string, so a field that came back as ""
// instead of NULL would count as changed.
struct StoredTexts {
    std::optional<QString> title, raw, clean, summary;
    bool operator==(const StoredTexts&) const = default;
};

// The test parameter is the language code handed to the rig. The fixture puts one projects page,
// one export service, one trash service and, on request, a home controller over the rig's single
// database and vault, so what the page does can be checked straight in the tables.
class ProjectsScreenTest : public ::testing::TestWithParam<const char*> {
protected:
    // Members with initialisers are ready before this body runs, so the export options can be
    // filled in and the service built from them here. The rows are inserted before a page is
    // opened and are therefore part of its first load.
    ProjectsScreenTest() : rig(QString::fromLatin1(GetParam())) {
        exportOptions.temporaryDirectory = [this] { return exportDir.path(); };
        exportOptions.failureText = shownErrorText;
        exports = std::make_unique<ProjectExportService>(rig.notes, rig.projects, AppStorageDirectoryResolver::instance(),
                                                         exportOptions);
        // Tests rely on these values: the context of 'work' is 34 characters long, a number the
        // options sheet has to show, and 'home' stays the untouched neighbour that must not change
        // when 'work' is locked.
        rig.database.execute(QString::fromUtf8(
            "INSERT INTO projects (id, name, icon, color, context, is_system) VALUES "
            "('work', 'Client work', '💼', '#22C55E', 'Acme is the client; Jana leads it.', 0), "
            "('home', 'Home', '🏠', '#F97316', NULL, 0)"));
        // The id is worked into each text, so no two notes read alike: w1 gets "um so the budget
        // is w1", "The budget is w1." and "Budget of w1". A mix-up between notes or between
        // columns therefore fails the comparisons.
        auto note = [this](const QString& id, const QString& project, const QString& title, bool archived = false) {
            rig.database.execute("INSERT INTO notes (id, title, transcript_raw, transcript_clean, summary_short, "
                                 "project_id, is_archived) VALUES (?, ?, ?, ?, ?, ?, ?)",
                                 {id, title, "um so the budget is " + id, "The budget is " + id + ".",
                                  "Budget of " + id, project, qint64(archived ? 1 : 0)});
        };
        note("w1", "work", "Budget call");
        note("w2", "work", "Kick-off");
        // The archived note matters twice: locking has to seal it along with the active ones,
        // while the exported archive counts 2 of this project's three notes.
        note("w3", "work", "Old plan", true);
        note("h1", "home", "Groceries");
    }

    // The builder lambda runs when the route is pushed, not when this method returns. It reads the
    // fixture's members at that moment, so a test that replaces one of them, such as the export
    // service, must do so before openProjects().
    RouteDefinition projectsRoute() {
        return {QStringLiteral("projects"), QStringLiteral("qrc:/features/projects/screens/projects_screen.qml"),
                {{"selectedProjectId", QMetaType::QString}}, [this](RouteContext& context) {
                    ProjectsScreenController::Dependencies d;
                    d.projects = &rig.projects;
                    d.database = &rig.database.db();
                    d.notes = &rig.notes;
                    d.vault = &rig.vault;
                    d.exports = exports.get();
                    d.trash = &trash;
                    d.messages = &context.navigator.snackbars();
                    d.l10n = &rig.l10n;
                    d.exportContentType = []() -> QCoro::Task<QString> { co_return QStringLiteral("transcript"); };
                    // Records what the page wants to share and reports a save under /chosen/ with
                    // the same file name; nothing is written there. The recorded path is the real
                    // archive, which a test can read back afterwards.
                    d.shareFile = [this](QString path, QString text) -> QCoro::Task<QStringList> {
                        sharedFiles << path;
                        sharedTexts << text;
                        co_return QStringList{QStringLiteral("/chosen/") + QFileInfo(path).fileName()};
                    };
                    d.shareText = [this](QString text, QString) -> QCoro::Task<void> {
                        sharedTexts << text;
                        co_return;
                    };
                    // Answers at once with a fixed text and counts the calls, so a test can prove
                    // both that this text ended up in the note and that it was asked for once.
                    d.synthesize = [this](QString) -> QCoro::Task<SynthesisResult> {
                        synthesisRuns += 1;
                        co_return SynthesisResult::success(QStringLiteral("Acme's budget is agreed; the kick-off is set."));
                    };
                    d.vaultUnlocked = [this](bool unlocked) {
                        // Tests that never call homeController() leave this pointer null, so the
                        // page must be able to unlock the vault without a home list listening.
                        if (home) home->setVaultUnlocked(unlocked);
                    };
                    // The fixture keeps a QPointer to the controller and does not own it; the
                    // pointer turns null when the controller is destroyed.
                    controller = new ProjectsScreenController(std::move(d),
                                                              context.arguments.value("selectedProjectId").toString(),
                                                              context.pageScope);
                    return QVariantMap{{"controller", QVariant::fromValue<QObject*>(controller.data())}};
                }};
    }
    // Opens the page with 'work' selected. The ASSERT macros return from this helper alone, so
    // after a failure here the calling test still runs on, with the failure recorded.
    void openProjects(QSize size = {900, 700}) {
        rig.show({projectsRoute()}, size);
        ASSERT_TRUE(rig.navigator->push("projects", {{"selectedProjectId", "work"}}));
        // The pointer is tested first because it stays null until the route's builder has run.
        // After the load, a further 200 ms of event handling passes before the test clicks or
        // takes a picture.
        ASSERT_TRUE(NotePagesRig::waitFor([this] { return controller && !controller->loading(); }));
        QTest::qWait(200);
    }
    // The home list's owner over the same store and vault.
    HomeController& homeController() {
        HomeController::Dependencies deps = HomeTestRig::homeDependencies(
            rig.database, rig.notes, rig.projects, rig.tags, rig.tasks, rig.settings, rig.vault);
        // Points the home list's lock action at the rig's vault, the same one the projects page
        // uses. Locking from home therefore forces the page to ask for the password again.
        deps.lockVault = [this] { rig.vault.lock(); };
        home = std::make_unique<HomeController>(std::move(deps));
        // Gives the first load up to 5000 ms in the event loop before the controller is handed
        // out.
        QSignalSpy done(home.get(), &HomeController::initialLoadFinished);
        done.wait(5000);
        return *home;
    }
    // Needs homeController() to have been called before, since it reads through the home pointer
    // without a check.
    QStringList homeListIds() const {
        QStringList ids;
        for (const VoiceNote& n : home->state().notes) ids << n.id;
        return ids;
    }
    // Reads the row directly from the database, not through the vault, so a sealed field comes
    // back as its ciphertext. That is what lets tests see whether sealing happened. The result is
    // dereferenced unchecked: the id must exist.
    StoredTexts stored(const QString& id) {
        const Note n = *TaskWaiter::wait(rig.database.db().getNoteById(id));
        return {n.title, n.transcriptRaw, n.transcriptClean, n.summaryShort};
    }
    // The flag must hold an integer; std::get throws on another kind of value, NULL included.
    bool projectLocked(const QString& id) {
        return std::get<long long>(rig.database.scalar("SELECT is_locked FROM projects WHERE id = ?", {id})) == 1;
    }
    // A popup that does not exist yet counts as closed, so this can be polled from the moment of
    // the click. Qt sets "opened" once the enter transition has finished, so a true answer also
    // means the popup has stopped moving and can be clicked or pictured.
    bool popupOpen(const char* name) {
        QObject* popup = rig.findObject(QString::fromLatin1(name));
        return popup && popup->property("opened").toBool();
    }
    // Pass confirm as true when the vault is being set up and the dialog wants the password twice,
    // and false when an existing vault is being unlocked. The text goes in through the field's
    // property, without key events.
    void typePassword(const QString& password, bool confirm) {
        ASSERT_TRUE(NotePagesRig::waitFor([this] { return popupOpen("vaultPasswordDialog"); }));
        rig.find("vaultPassword")->setProperty("text", password);
        if (confirm) rig.find("vaultPasswordConfirm")->setProperty("text", password);
        ASSERT_TRUE(rig.click("vaultPasswordSubmit"));
    }
    // Tile buttons carry the project id in their object name: "work" presses tileMore_work.
    // Returns once the sheet is fully open, so its entries can be clicked directly.
    void openOptions(const QString& projectId) {
        ASSERT_TRUE(rig.click("tileMore_" + projectId));
        ASSERT_TRUE(NotePagesRig::waitFor([this] { return popupOpen("projectOptions"); }));
    }
    // Presses the confirm button of the dialog that is open.
    void confirmOpenDialog() {
        QObject* confirm = nullptr;
        // Several dialogs may hold a button of this name at once, so the visible one is picked.
        // Its clicked signal is raised directly, which makes the result independent of where the
        // button lies on screen.
        for (QQuickItem* button : rig.view.contentItem()->findChildren<QQuickItem*>("confirmDialogConfirm"))
            if (button->isVisible()) confirm = button;
        ASSERT_TRUE(confirm);
        QMetaObject::invokeMethod(confirm, "clicked");
    }
    // Takes the picture and lists every problem found in it. EXPECT lets the test go on, so one
    // unreadable picture does not hide problems in later ones.
    void expectReadable(const QString& name) {
        const QStringList problems = rig.picture(name);
        EXPECT_TRUE(problems.isEmpty()) << name.toStdString() << ":\n" << problems.join('\n').toStdString();
    }

    // Declared first and so destroyed last: the services and controllers below hold references and
    // pointers into it. The same goes for the cleanup store and the timers, which must stay above
    // the trash service built on them.
    NotePagesRig rig;
    DatabaseCleanupStore cleanupStore{rig.database.db()};
    FakeTimerScheduler timers;
    TrashCleanupService trash{cleanupStore, timers, {}, []() -> QCoro::Task<int> { co_return 24; }};
    QTemporaryDir exportDir;
    ProjectExportService::Options exportOptions;
    // Held by pointer so that a test can change the options and build the service anew.
    std::unique_ptr<ProjectExportService> exports;
    std::unique_ptr<HomeController> home;
    QPointer<ProjectsScreenController> controller;
    QStringList sharedFiles, sharedTexts;
    int synthesisRuns = 0;
};

using ProjectsScreenRoundTrip = ProjectsScreenTest;

TEST_P(ProjectsScreenRoundTrip, ALockedProjectIsSealedHiddenAndWholeAgainAndItsArchiveImportsAsANewProject) {
    // Taken before the lock, as the reference for the unlocked state. One active and one archived
    // note are kept, because both kinds have to survive the round trip.
    const StoredTexts before = stored("w1"), archivedBefore = stored("w3");
    // Built before the page opens, so that the page's vault callback already finds a home
    // controller to tell.
    homeController();
    openProjects();

    // Lock: the first lock sets the vault up with the password typed twice.
    openOptions("work");
    ASSERT_TRUE(rig.click("projectLockEntry"));
    typePassword("correct horse", true);
    // The flag is set first, then the notes are sealed one by one, then the page reloads.
    ASSERT_TRUE(NotePagesRig::waitFor([this] {
        // The flag alone would end the wait while notes are still being sealed, so the archived
        // note's summary and the badge on the reloaded page are waited for too. The badge is
        // looked up before its visibility is read, as it may not exist during early polls.
        return projectLocked("work") && VaultCipher::isEncrypted(stored("w3").summary) && rig.find("tileLock_work") &&
               rig.find("tileLock_work")->isVisible();
    }));
    EXPECT_TRUE(rig.messages().contains("success: Vault enabled")) << rig.messages().join('\n').toStdString();
    for (const QString& id : QStringList{"w1", "w3"}) {
        const StoredTexts sealed = stored(id);
        // All four columns are checked, since one left in plain text would give the note away. A
        // missing value prints as "-" in the failure message.
        for (const auto& field : {sealed.title, sealed.raw, sealed.clean, sealed.summary})
            EXPECT_TRUE(VaultCipher::isEncrypted(field)) << id.toStdString() << ": " << field.value_or("-").toStdString();
    }
    EXPECT_TRUE(VaultCipher::isEncrypted(stored("w1").title));
    // A note of another project must keep its plain title, which shows that sealing stays within
    // the chosen project.
    EXPECT_EQ(stored("h1").title, "Groceries");
    QTest::qWait(200);
    EXPECT_FALSE(rig.find("tileLock_home")->isVisible());

    // With the vault locked the home list leaves the project's notes out, and the project
    // itself shows as locked with nothing readable in it.
    // (The home screen refreshes when the projects page closes.)
    home->lockVault();
    // The refresh is awaited, so the two checks below look at the list as loaded with the vault
    // locked.
    TaskWaiter::wait(home->refresh());
    EXPECT_FALSE(homeListIds().contains("w1"));
    EXPECT_TRUE(homeListIds().contains("h1"));
    home->selectProject(QStringLiteral("work"), QStringLiteral("Client work"), QString::fromUtf8("💼"));
    // Selecting a project starts loading, so that is allowed to settle first; the notes are then
    // loaded once more and awaited. Without this the empty list below could simply mean that
    // nothing had arrived yet.
    ASSERT_TRUE(NotePagesRig::waitFor([this] { return !home->isLoading(); }));
    TaskWaiter::wait(home->loadNotes());
    EXPECT_TRUE(home->isCurrentProjectLocked());
    EXPECT_TRUE(home->state().notes.isEmpty());

    // Remove the lock: confirm first, then the password, and every field is back as it was.
    openOptions("work");
    // One entry serves both directions and changes its title with the project's state, so the
    // title is checked before it is pressed a second time.
    EXPECT_EQ(rig.find("projectLockEntry")->property("title").toString(), rig.l10n.current().vaultRemoveLock());
    ASSERT_TRUE(rig.click("projectLockEntry"));
    ASSERT_TRUE(NotePagesRig::waitFor([this] { return popupOpen("removeLockDialog"); }));
    // Fixes the order of the two dialogs: the password must not be asked for until the removal has
    // been confirmed.
    EXPECT_FALSE(popupOpen("vaultPasswordDialog"));
    QObject* confirm = nullptr;
    for (QQuickItem* button : rig.view.contentItem()->findChildren<QQuickItem*>("confirmDialogConfirm"))
        if (button->isVisible()) confirm = button;
    ASSERT_TRUE(confirm);
    // A real mouse click at the button's centre in scene coordinates, unlike confirmOpenDialog(),
    // which raises the signal. It reaches the button only if nothing lies over it and it accepts
    // input there.
    const QPointF centre = qobject_cast<QQuickItem*>(confirm)->mapToScene(
        QPointF(qobject_cast<QQuickItem*>(confirm)->width() / 2, qobject_cast<QQuickItem*>(confirm)->height() / 2));
    QTest::mouseClick(&rig.view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    // Home locked the vault earlier, so the password is needed again, this time in a single field.
    typePassword("correct horse", false);
    // Waits for the archived note to match its snapshot in all four columns as well as for the
    // flag and the badge, because they need not change at the same moment.
    ASSERT_TRUE(NotePagesRig::waitFor([&] {
        return !projectLocked("work") && stored("w3") == archivedBefore && !rig.find("tileLock_work")->isVisible();
    }));
    EXPECT_EQ(stored("w1"), before);

    // Export as an archive through the export sheet; import it back as a new project.
    openOptions("work");
    ASSERT_TRUE(rig.click("projectExportEntry"));
    ASSERT_TRUE(NotePagesRig::waitFor([this] { return popupOpen("projectExportSheet"); }));
    ASSERT_TRUE(rig.click("exportAsZipEntry"));
    ASSERT_TRUE(NotePagesRig::waitFor([this] { return popupOpen("projectZipDialog"); }));
    // Audio is left out unless the person asks for it.
    EXPECT_FALSE(rig.find("includeAudioFiles")->property("checked").toBool());
    confirmOpenDialog();
    // Writing the archive takes real file work, hence the longer limit of 10000 ms. The list fills
    // when the page calls the share callback.
    ASSERT_TRUE(NotePagesRig::waitFor([this] { return !sharedFiles.isEmpty(); }, 10000));
    EXPECT_TRUE(rig.messages().last().endsWith("Saved to /chosen/" + QFileInfo(sharedFiles.last()).fileName()))
        << rig.messages().last().toStdString();
    expectReadable("projects_export_saved");
    // Two notes, not three: the archived w3 is not counted in the text that goes with the file.
    EXPECT_TRUE(sharedTexts.last().startsWith(QString::fromUtf8("💼 Client work - 2 notes, ")))
        << sharedTexts.last().toStdString();

    // Uses the very file the page handed over for sharing, so the import reads what a person would
    // have received.
    const ProjectImportResult imported = TaskWaiter::wait(exports->importProject(sharedFiles.last(), std::nullopt));
    ASSERT_TRUE(imported.success) << imported.error.value_or("").toStdString();
    EXPECT_EQ(imported.importedNotes, 2);
    // The copy has the same name as the original, so the original's id is excluded to find the new
    // project.
    const QString newId = std::get<QString>(rig.database.scalar(
        "SELECT id FROM projects WHERE name = 'Client work' AND id <> 'work'"));
    // The original w1 has the same title, so the search is narrowed to the new project.
    const QString copyOfW1 = std::get<QString>(rig.database.scalar(
        "SELECT id FROM notes WHERE project_id = ? AND title = 'Budget call'", {newId}));
    const StoredTexts copied = stored(copyOfW1);
    EXPECT_EQ(copied.title, before.title);
    EXPECT_EQ(copied.summary, before.summary);
    // The readable text may arrive in either transcript column: the clean one is preferred, then
    // the raw one, then an empty string. For w1 the result has to be "The budget is w1."
    EXPECT_EQ(copied.clean.value_or(copied.raw.value_or("")), before.clean);
}

TEST_P(ProjectsScreenTest, ANewProjectGetsTheIconAndColourPickedAndABlankNameStaysOpen) {
    openProjects();
    ASSERT_TRUE(rig.click("newProjectButton"));
    ASSERT_TRUE(NotePagesRig::waitFor([this] { return popupOpen("projectEditDialog"); }));
    expectReadable("projects_new_project");

    // Three spaces are not a name: the dialog has to stay open after submit instead of creating a
    // project.
    rig.find("projectNameField")->setProperty("text", "   ");
    ASSERT_TRUE(rig.click("projectEditSubmit"));
    EXPECT_TRUE(popupOpen("projectEditDialog"));

    // The surrounding spaces must be dropped, as the queries below look for exactly 'Garden'.
    rig.find("projectNameField")->setProperty("text", "  Garden  ");
    ASSERT_TRUE(rig.click("iconChoice_16"));  // the rocket
    // The numbers are positions in the dialog's choices. Reordering the icons or colours changes
    // what 16 and 9 pick, and the stored values checked below would no longer match.
    ASSERT_TRUE(rig.click("colorChoice_9"));
    ASSERT_TRUE(rig.click("projectEditSubmit"));
    ASSERT_TRUE(NotePagesRig::waitFor([this] {
        // Waits for exactly one row, so a submit that created the project twice would fail too.
        return std::get<long long>(rig.database.scalar("SELECT count(*) FROM projects WHERE name = 'Garden'")) == 1;
    }));
    EXPECT_EQ(std::get<QString>(rig.database.scalar("SELECT icon FROM projects WHERE name = 'Garden'")),
              QString::fromUtf8("🚀"));
    EXPECT_EQ(std::get<QString>(rig.database.scalar("SELECT color FROM projects WHERE name = 'Garden'")), "#3B82F6");
}

TEST_P(ProjectsScreenTest, ASynthesisIsSavedAsANoteThatOpensOnItsPage) {
    openProjects();
    openOptions("work");
    // 'work' has no stored synthesis in the seeded data, so there is nothing to view yet.
    EXPECT_FALSE(rig.find("projectViewSynthesisEntry")->isVisible());
    ASSERT_TRUE(rig.click("projectSynthesisEntry"));
    ASSERT_TRUE(NotePagesRig::waitFor([this] { return rig.navigator->currentRoute() == "noteDetail"; }));
    EXPECT_EQ(synthesisRuns, 1);
    // The note's id is made up during the save, so it is taken from the arguments of the page that
    // opened.
    const QString noteId = rig.navigator->currentArguments().value("noteId").toString();
    const StoredTexts note = stored(noteId);
    EXPECT_EQ(note.title, rig.l10n.current().synthesisNoteTitle("Client work"));
    EXPECT_EQ(note.summary, "Acme's budget is agreed; the kick-off is set.");
    EXPECT_TRUE(rig.messages().contains("info: " + rig.l10n.current().synthesisSavedAsNote()));
    // The busy popup must be gone once the note is shown, or it would cover the new page.
    EXPECT_FALSE(popupOpen("projectsBusy"));
}

TEST_P(ProjectsScreenTest, ALongPressOnTheTrashEmptiesItAfterAConfirmationAndDoesNothingWhenItIsEmpty) {
    // One note remembers its former project and the other has none; emptying must remove both.
    // They are inserted before the page opens so that its first load finds them.
    rig.database.execute("INSERT INTO notes (id, title, project_id, previous_project_id, trashed_at) VALUES "
                         "('gone1', 'Old', 'system-trash-project', 'home', 1), "
                         "('gone2', 'Older', 'system-trash-project', NULL, 1)");
    openProjects();
    auto longPress = [this](const QString& name) {
        QQuickItem* tile = rig.find(name);
        ASSERT_TRUE(tile);
        const QPoint centre = tile->mapToScene(QPointF(tile->width() / 3, tile->height() / 2)).toPoint();
        QTest::mousePress(&rig.view, Qt::LeftButton, Qt::NoModifier, centre);
        // Qt's default press-and-hold time is 800 ms, so 1200 ms is a clear long press. Waiting in
        // the event loop lets the hold timer fire before the release.
        QTest::qWait(1200);
        QTest::mouseRelease(&rig.view, Qt::LeftButton, Qt::NoModifier, centre);
    };
    longPress("tile___trash__");
    ASSERT_TRUE(NotePagesRig::waitFor([this] { return popupOpen("trashOptions"); }));
    expectReadable("projects_trash_options");
    ASSERT_TRUE(rig.click("emptyTrashEntry"));
    ASSERT_TRUE(NotePagesRig::waitFor([this] { return popupOpen("emptyTrashDialog"); }));
    for (QQuickItem* button : rig.view.contentItem()->findChildren<QQuickItem*>("confirmDialogConfirm"))
        if (button->isVisible()) QMetaObject::invokeMethod(button, "clicked");
    // The rows disappear before the page has caught up, so the reload is awaited as well; the
    // trash count below is read from the controller.
    ASSERT_TRUE(NotePagesRig::waitFor([this] {
        return std::get<qint64>(rig.database.scalar("SELECT count(*) FROM notes WHERE trashed_at IS NOT NULL")) == 0 &&
               !controller->loading();
    }));
    // The number in the message is the count of removed notes, here gone1 and gone2.
    EXPECT_TRUE(rig.messages().last().endsWith(rig.l10n.current().trashEmptied() + " (2)")) << rig.messages().last().toStdString();
    EXPECT_EQ(controller->trashCount(), 0);

    // Now empty: the long press opens nothing, a tap still answers the trash.
    QTest::qWait(300);
    longPress("tile___trash__");
    // That something does not open cannot be polled for, so a fixed time is allowed for a sheet to
    // appear before the check.
    QTest::qWait(300);
    EXPECT_FALSE(popupOpen("trashOptions"));
}

TEST_P(ProjectsScreenTest, TheAiContextIsSavedClearedAndItsClearButtonOnlyShowsWithAContext) {
    openProjects();
    openOptions("work");
    // "Acme is the client; Jana leads it." has 34 characters, and the subtitle shows that length.
    EXPECT_EQ(rig.find("projectContextEntry")->property("subtitle").toString(),
              rig.l10n.current().projectAiContextSetSubtitle(34));
    ASSERT_TRUE(rig.click("projectContextEntry"));
    ASSERT_TRUE(NotePagesRig::waitFor([this] { return popupOpen("projectContextDialog"); }));
    EXPECT_TRUE(rig.find("projectContextClear")->isVisible());
    expectReadable("projects_ai_context");
    // Saving an empty text removes the context.
    rig.find("projectContextField")->setProperty("text", "  ");
    ASSERT_TRUE(rig.click("projectContextSave"));
    // The cleared context has to be stored as NULL, which reads as std::monostate; an empty string
    // or the two typed spaces would keep this waiting until it fails.
    ASSERT_TRUE(NotePagesRig::waitFor([this] {
        return std::holds_alternative<std::monostate>(
            rig.database.scalar("SELECT context FROM projects WHERE id = 'work'"));
    }));
    ASSERT_TRUE(NotePagesRig::waitFor([this] { return !controller->loading(); }));
    EXPECT_TRUE(rig.messages().last().endsWith(rig.l10n.current().contextCleared()));

    openOptions("work");
    ASSERT_TRUE(rig.click("projectContextEntry"));
    ASSERT_TRUE(NotePagesRig::waitFor([this] { return popupOpen("projectContextDialog"); }));
    EXPECT_FALSE(rig.find("projectContextClear")->isVisible());
    rig.find("projectContextField")->setProperty("text", "Garden plans for spring");
    ASSERT_TRUE(rig.click("projectContextSave"));
    ASSERT_TRUE(NotePagesRig::waitFor([this] {
        const SqlValue v = rig.database.scalar("SELECT context FROM projects WHERE id = 'work'");
        // The column is still NULL until the save lands, and std::get<QString> would throw on
        // that, so the type is tested first.
        return std::holds_alternative<QString>(v) && std::get<QString>(v) == "Garden plans for spring";
    }));
}

TEST_P(ProjectsScreenTest, PicturesOfThePageItsOptionsAndItsSheets) {
    // These rows bring out states the seeded data lacks: a trash with something in it, a locked
    // project and a stored synthesis. The lock is set by its flag alone, which needs no password
    // dialog and leaves the notes unsealed.
    rig.database.execute("INSERT INTO notes (id, title, project_id, previous_project_id, trashed_at) "
                         "VALUES ('gone', 'Old', 'system-trash-project', 'home', 1)");
    rig.database.execute("UPDATE projects SET is_locked = 1 WHERE id = 'home'");
    rig.database.execute("UPDATE projects SET synthesis_text = 'All of it', synthesized_at = 1751500800 "
                         "WHERE id = 'work'");
    // A small and a large window, since clipping depends on the room available. The width names
    // the picture, giving projects_600 and projects_1280.
    for (const QSize size : {QSize(600, 500), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        openProjects(size);
        expectReadable(QStringLiteral("projects_%1").arg(size.width()));
        // Leaves the page so that the next round pushes a fresh one at its own size.
        rig.navigator->back();
    }
    openProjects();
    openOptions("work");
    // The stored synthesis shows its date and the entries that go with it.
    EXPECT_TRUE(rig.find("projectViewSynthesisEntry")->isVisible());
    // With a synthesis stored, the same entry offers to make it again and changes its title.
    EXPECT_EQ(rig.find("projectSynthesisEntry")->property("title").toString(), rig.l10n.current().regenerateSynthesis());
    EXPECT_TRUE(rig.find("projectOptionsSynthesized")->isVisible());
    expectReadable("projects_options");
    ASSERT_TRUE(rig.click("projectExportEntry"));
    ASSERT_TRUE(NotePagesRig::waitFor([this] { return popupOpen("projectExportSheet"); }));
    expectReadable("projects_export_sheet");
    ASSERT_TRUE(rig.click("exportAsZipEntry"));
    ASSERT_TRUE(NotePagesRig::waitFor([this] { return popupOpen("projectZipDialog"); }));
    ASSERT_TRUE(rig.click("includeAudioFiles"));
    EXPECT_TRUE(rig.find("includeAudioFilesWarning")->isVisible());
    expectReadable("projects_zip_dialog");
}

// An archive that cannot be written says why in the page's language, and the message
// is readable in the picture.
TEST_P(ProjectsScreenTest, AnArchiveThatCannotBeWrittenSaysWhyInThePagesLanguage) {
    // filePath() only joins names and creates nothing, so this folder does not exist and the
    // archive cannot be written there.
    exportOptions.temporaryDirectory = [this] { return exportDir.filePath("gone/folder"); };
    // The archive's name contains the time in milliseconds. A fixed clock makes it predictable:
    // "Client work" at 1700000000000 becomes quillora_Client_work_1700000000000.zip.
    exportOptions.clock = [] { return QDateTime::fromMSecsSinceEpoch(1700000000000); };
    // Rebuilt with the changed options before openProjects(), because the route's builder hands
    // the service's pointer to the page when it is pushed.
    exports = std::make_unique<ProjectExportService>(rig.notes, rig.projects, AppStorageDirectoryResolver::instance(),
                                                     exportOptions);
    // Gives the service the rig's current texts, so the reason for the failure comes in the same
    // language as the message around it.
    exports->setTexts([this] { return rig.l10n.current(); });
    openProjects();
    openOptions("work");
    ASSERT_TRUE(rig.click("projectExportEntry"));
    ASSERT_TRUE(NotePagesRig::waitFor([this] { return popupOpen("projectExportSheet"); }));
    ASSERT_TRUE(rig.click("exportAsZipEntry"));
    ASSERT_TRUE(NotePagesRig::waitFor([this] { return popupOpen("projectZipDialog"); }));
    confirmOpenDialog();
    const L10n& l = rig.l10n.current();
    // Two texts are nested: the reason, which names the file, sits inside the general export
    // error. Both come from the current language, so the same check holds for English and Russian.
    const QString expected =
        "error: " + l.exportProjectError(l.archiveFailureWrite("quillora_Client_work_1700000000000.zip"));
    ASSERT_TRUE(NotePagesRig::waitFor([&] { return rig.messages().contains(expected); }, 10000))
        << rig.messages().join('\n').toStdString();
    // After a failed write there is no file, so the share step must not have been reached.
    EXPECT_TRUE(sharedFiles.isEmpty());
    expectReadable("projects_export_failed");
}

// Each test of this suite runs once per language, with the code as the suffix of its name.
INSTANTIATE_TEST_SUITE_P(Languages, ProjectsScreenTest, ::testing::Values("en", "ru"),
                         [](const auto& info) { return std::string(info.param); });
// The round trip uses the same fixture under a second suite name so that it can have its own list
// of languages. It compares against English wording such as "Vault enabled" and "Saved to", so
// adding "ru" here would make it fail unless those checks use the current texts.
INSTANTIATE_TEST_SUITE_P(English, ProjectsScreenRoundTrip, ::testing::Values("en"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace quillora::test
