// The home screen's tag filter and move sheets and its project synthesis, over the real
// home controller and store: the tag choice reaches the list only on Confirm, the move
// sheet answers a place without moving anything itself, and a synthesis is offered,
// written by the loopback model, shown and saved as a note once.
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "core/services/llm/fake_llm_settings.h"
#include "core/utils/logger.h"
#include "features/home/screens/home_synthesis_controller.h"
#include "features/projects/screens/projects_screen_controller.h"
#include "core/services/notes/synthesis_notes.h"
#include "features/notes/widgets/move_to_project_sheet_controller.h"
#include "features/home/widgets/synthesis_result_sheet_controller.h"
#include "features/home/widgets/tag_filter_sheet_controller.h"
#include "servers/llm_provider_replies.h"
#include "servers/loopback_http_server.h"
#include "support/home_test_rig.h"

namespace quillora::test {
namespace {

// Fixture for the tag filter and the move sheet. Both are opened as the page opens them: a call on
// the screen controller emits a signal that carries the sheet's controller, and the helpers catch
// it with a spy. Tests call rig.home() themselves, after the first notes are in the store.
class HomeSheetsTest : public ::testing::Test {
protected:
    void SetUp() override { Logger::setPrinter([](const QString&) {}); }
    void TearDown() override { Logger::resetPrinter(); }

    // The tag filter the page opens now.
    TagFilterSheetController* openTagFilter() {
        // The spy is read straight after the call without waiting, so the request has to be
        // emitted inside openTagFilter. A null result means that the page opened nothing, which is
        // why callers assert on it before use.
        QSignalSpy opened(&rig.screen(), &HomeScreenController::tagFilterRequested);
        rig.screen().openTagFilter();
        return opened.isEmpty() ? nullptr : qobject_cast<TagFilterSheetController*>(opened.at(0).at(0).value<QObject*>());
    }
    // Opens the move sheet in the same way, then lets it finish reading its projects, so that a
    // test can look at the rows at once.
    MoveToProjectSheetController* openMoveSheet() {
        QSignalSpy opened(&rig.screen(), &HomeScreenController::moveSheetRequested);
        rig.screen().openMoveSheet();
        auto* sheet = opened.isEmpty() ? nullptr
                                       : qobject_cast<MoveToProjectSheetController*>(opened.at(0).at(0).value<QObject*>());
        // Only a sheet that is still loading is waited for. If loadingChanged had already been
        // emitted, the wait would run its full two seconds for nothing.
        if (sheet && sheet->isLoading()) QSignalSpy(sheet, &MoveToProjectSheetController::loadingChanged).wait(2000);
        return sheet;
    }
    // Writes to the tag store behind the home controller's back, so the controller's list of tags
    // is brought up to date by a refresh afterwards.
    TagModel tag(const QString& name, const QString& noteId) {
        const TagModel t = TaskWaiter::wait(rig.tags.getOrCreateTag(name));
        TaskWaiter::wait(rig.tags.addTagToNote(noteId, t.id));
        return t;
    }
    // Reloads the controller and waits for the notes too, so both tags and notes can be checked
    // afterwards.
    void refresh() {
        TaskWaiter::wait(rig.home().refresh());
        rig.waitForNotes();
    }

    HomeTestRig rig;
};

TEST_F(HomeSheetsTest, TheTagChoiceReachesTheListOnlyOnConfirm) {
    rig.addNote("a", 1, QString("alpha"));
    rig.addNote("b", 2, QString("beta"));
    rig.addNote("c", 3, QString("gamma"));
    rig.home();
    const TagModel work = tag("Work", "a");
    const TagModel garden = tag("Garden", "b");
    tag("Groceries", "c");
    refresh();

    TagFilterSheetController* sheet = openTagFilter();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->rowCount(), 3);
    EXPECT_EQ(sheet->selectedCount(), 0);
    // The order of the toggles matters: the filter is later compared as Work, then Garden.
    sheet->toggle(work.id);
    sheet->toggle(garden.id);
    // A search narrows the chips by name, whatever the case; what it hides stays chosen.
    sheet->setSearchText("GR");
    // "GR" fits Groceries only, as Garden begins with "Ga". Both chosen tags are hidden now, and
    // the count must still be 2.
    EXPECT_EQ(sheet->shownIds().size(), 1);
    EXPECT_EQ(sheet->selectedCount(), 2);
    sheet->setSearchText("zzz");
    // No match for a search and no tags at all are two different messages, and only one may show.
    EXPECT_TRUE(sheet->showsNoMatch());
    EXPECT_FALSE(sheet->showsNoTags());
    sheet->setSearchText("");
    EXPECT_TRUE(rig.home().state().selectedTagIds.isEmpty()) << "the list changed before Confirm";
    // Still all three notes: toggling and searching have touched the sheet only.
    EXPECT_EQ(rig.listedIds().size(), 3);

    QSignalSpy closed(sheet, &TagFilterSheetController::closeRequested);
    // True means that the filter was stored and applied; the sheet then asks once to be closed.
    ASSERT_TRUE(TaskWaiter::wait(sheet->applyFilter()));
    rig.waitForNotes();
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(rig.home().state().selectedTagIds, (QStringList{work.id, garden.id}));
    // Sorted because only membership is tested. Note a has just Work and note b just Garden, so
    // one of the chosen tags is enough to be listed.
    QStringList listed = rig.listedIds();
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"a", "b"}));

    // The chosen tags come first at the next load of the tags.
    refresh();
    QStringList order;
    for (const TagModel& t : rig.home().state().allTags) order << t.name;
    // The two chosen tags may come in either order, but both must stand ahead of Groceries.
    EXPECT_EQ(order.mid(0, 2).contains("Work") && order.mid(0, 2).contains("Garden"), true) << order.join(',').toStdString();

    // Reopened, it starts from the filter; clearing and confirming removes it.
    sheet = openTagFilter();
    ASSERT_TRUE(sheet);
    // The new sheet takes its choice from the controller's filter, which still holds both tags.
    EXPECT_EQ(sheet->selectedCount(), 2);
    sheet->clear();
    EXPECT_EQ(rig.home().state().selectedTagIds.size(), 2) << "clear reached the list before Confirm";
    ASSERT_TRUE(TaskWaiter::wait(sheet->applyFilter()));
    rig.waitForNotes();
    // An empty choice is a valid one to confirm: it lifts the filter, and all three notes are
    // back.
    EXPECT_TRUE(rig.home().state().selectedTagIds.isEmpty());
    EXPECT_EQ(rig.listedIds().size(), 3);
}

TEST_F(HomeSheetsTest, WithNoTagsTheSheetSaysSoAndAFailedRecordKeepsTheFilter) {
    rig.addNote("a", 1, QString("alpha"));
    rig.home();
    // Opened before any tag exists and kept open, to see it fill up later.
    TagFilterSheetController* empty = openTagFilter();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->showsNoTags());
    EXPECT_FALSE(empty->showsNoMatch());

    // Tags loaded while the sheet is open show in it.
    const TagModel work = tag("Work", "a");
    QSignalSpy shown(empty, &TagFilterSheetController::shownChanged);
    refresh();
    // At least one change, since how often a refresh reports is not the point here.
    EXPECT_GE(shown.size(), 1);
    EXPECT_EQ(empty->shownIds(), QStringList{work.id});
    EXPECT_FALSE(empty->showsNoTags());
    TagFilterSheetController* sheet = openTagFilter();
    ASSERT_TRUE(sheet);
    sheet->toggle(work.id);
    // Makes every update of a tag row fail in the database itself, so the error takes the real way
    // up through the store, the controller and the sheet.
    rig.database.execute(QStringLiteral("CREATE TRIGGER no_tags BEFORE UPDATE ON tags BEGIN "
                                        "SELECT RAISE(FAIL, 'disk full'); END"));
    QSignalSpy closed(sheet, &TagFilterSheetController::closeRequested);
    // A failed write answers false and must leave all as it was: the sheet stays open, the list
    // stays unfiltered and the choice is kept, so the user can confirm again.
    EXPECT_FALSE(TaskWaiter::wait(sheet->applyFilter()));
    EXPECT_EQ(closed.size(), 0);
    EXPECT_TRUE(rig.home().state().selectedTagIds.isEmpty());
    EXPECT_EQ(sheet->selectedCount(), 1);
    EXPECT_TRUE(rig.messages().last().startsWith("error: ")) << rig.messages().join(" | ").toStdString();
}

TEST_F(HomeSheetsTest, TheMoveSheetOffersTheInboxAndTheProjectsAndOnlyAnswers) {
    const ProjectModel garden = rig.addProject("Garden", "🌱");
    rig.addNote("a", 1, QString("alpha"));
    rig.addNote("b", 2, QString("beta"));
    rig.home();
    // Two notes are selected, and the sheet has to show that number.
    rig.home().startSelection("a");
    rig.home().toggleSelection("b");
    MoveToProjectSheetController* sheet = openMoveSheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->isLoading());
    EXPECT_EQ(sheet->selectedCountValue(), 2);
    // No project filter is set, so the inbox counts as the current place and, as the loop below
    // checks, no project row may be marked as well.
    EXPECT_TRUE(sheet->inboxIsCurrent());
    QStringList ids;
    for (int row = 0; row < sheet->rowCount(); ++row) {
        const QModelIndex index = sheet->index(row);
        ids << index.data(MoveToProjectSheetController::IdRole).toString();
        EXPECT_FALSE(index.data(MoveToProjectSheetController::CurrentRole).toBool());
    }
    EXPECT_TRUE(ids.contains(garden.id));
    EXPECT_TRUE(ids.contains("system-scratchpad-project"));
    // The scratchpad can be moved to like any project, while the trash must not be offered as a
    // target.
    EXPECT_FALSE(ids.contains("system-trash-project"));
    // The row is looked up by id, so the test does not depend on the order of the projects.
    const int gardenRow = static_cast<int>(ids.indexOf(garden.id));
    EXPECT_EQ(sheet->index(gardenRow).data(MoveToProjectSheetController::IconRole).toString(), "🌱");
    // Both notes lie in the inbox, so the project counts none.
    EXPECT_EQ(sheet->index(gardenRow).data(MoveToProjectSheetController::CountRole).toInt(), 0);

    // The spy sits on the page and not on the sheet, which shows that the answer is passed on to
    // the page.
    QSignalSpy chosen(&rig.screen(), &HomeScreenController::moveTargetChosen);
    sheet->choose(garden.id);
    sheet->choose("__inbox__");  // one answer per opening
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), garden.id);
    // The sheet moves nothing itself.
    EXPECT_FALSE(TaskWaiter::wait(rig.notes.getNoteById("a"))->projectId);
}

TEST_F(HomeSheetsTest, AMoveSheetForAProjectNotOfferedMarksNothing) {
    rig.addProject("Garden");
    for (const QString& current : {QStringLiteral("__archive__"), QStringLiteral("system-trash-project"), QStringLiteral("gone")}) {
        SCOPED_TRACE(current.toStdString());
        // Built directly, without the page, so that the current place can be one the sheet has no
        // row for. No number of selected notes is given, which selectedCountValue reports as -1.
        MoveToProjectSheetController sheet({&rig.projects, {}, {}}, current, std::nullopt);
        // The rows have to be loaded first, or the loop below might have nothing to check.
        QSignalSpy(&sheet, &MoveToProjectSheetController::loadingChanged).wait(2000);
        // An unknown place must not fall back to the inbox, which would mark a place where the
        // notes are not.
        EXPECT_FALSE(sheet.inboxIsCurrent());
        EXPECT_EQ(sheet.selectedCountValue(), -1);
        for (int row = 0; row < sheet.rowCount(); ++row)
            EXPECT_FALSE(sheet.index(row).data(MoveToProjectSheetController::CurrentRole).toBool());
    }
}

// Adds a language model to the fixture: a real LLMService whose endpoints all point to a loopback
// server, so each test scripts the answer and can read the requests. A test shows a project,
// starts the synthesis and follows it through the signals for choice, progress and result.
class HomeSynthesisTest : public HomeSheetsTest {
protected:
    void SetUp() override {
        HomeSheetsTest::SetUp();
        // The server has to listen before its base URL is used below. A fatal failure in SetUp
        // also keeps the test body from running.
        ASSERT_TRUE(server.listen());
        // The only key set is Anthropic's, and the scripted chat replies are built for that
        // provider.
        llmSettings->anthropicKey = QStringLiteral("k");
        rig.makeLlm = [this] {
            LLMServiceOptions options;
            options.endpoints = LLMEndpoints::allAt(server.baseUrl());
            // Returns at once, so retries after a server error cost the test no waiting time.
            options.retryWaiter = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
            return std::make_unique<LLMService>(llmSettings, options);
        };
        garden = rig.addProject("Garden", "🌱");
    }
    // Shows the project under the given name, which the synthesis takes up for its sheet and the
    // title of its note; an empty name is used to test the fallback.
    void show(const QString& id, const QString& name) {
        rig.home().setProjectFilter(id, name, QStringLiteral("🌱"));
        rig.waitForNotes();
    }
    HomeSynthesisController& synthesis() { return rig.screen().synthesis(); }
    // Runs the menu entry and waits for what it leads to.
    void synthesizeAndWait() {
        QSignalSpy ended(&synthesis(), &HomeSynthesisController::progressEnded);
        synthesis().synthesizeCurrentProject();
        // With a stored synthesis the page only asks what to do and nothing runs, so there would
        // be no end to wait for. A failed assertion here leaves this helper alone; the test goes
        // on to its own checks.
        if (synthesis().isSynthesizing()) { ASSERT_TRUE(ended.wait(5000)); }
    }
    // Reads from the store and not from the list shown, so a second copy would be found wherever
    // the page stood.
    QList<VoiceNote> synthesisNotes() {
        QList<VoiceNote> found;
        for (const VoiceNote& note : TaskWaiter::wait(rig.notes.getNotesByProject(garden.id)))
            if (SynthesisNotes::isSynthesisNote(note)) found << note;
        return found;
    }

    LoopbackHttpServer server;
    // Shared with the service made in SetUp, so the fixture and the service look at the same
    // settings.
    std::shared_ptr<FakeLlmSettings> llmSettings = std::make_shared<FakeLlmSettings>();
    ProjectModel garden;
};

TEST_F(HomeSynthesisTest, ANewSynthesisIsShownAndSavedAsANoteOnce) {
    rig.addNote("a", 1, QString("Plant tomatoes in May."), garden.id);
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, "The garden plan, summed up."));
    show(garden.id, "Garden");
    QSignalSpy choice(&synthesis(), &HomeSynthesisController::choiceRequested);
    QSignalSpy progress(&synthesis(), &HomeSynthesisController::progressStarted);
    QSignalSpy result(&synthesis(), &HomeSynthesisController::resultRequested);
    // One run goes from progress to result. The spies above are made first because they miss
    // whatever was emitted before them.
    synthesizeAndWait();
    EXPECT_EQ(choice.size(), 0) << "no synthesis was stored, so nothing to choose";
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(progress.at(0).at(0).toString(), "Synthesizing project...");
    ASSERT_EQ(result.size(), 1);
    SynthesisResultSheetController* sheet = synthesis().shownResult();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(), "The garden plan, summed up.");
    EXPECT_EQ(sheet->projectName(), "Garden");
    EXPECT_EQ(sheet->projectIcon(), "🌱");
    // The project keeps the text; the list's projects know it.
    EXPECT_EQ(rig.home().state().projectsMap.value(garden.id).synthesisText, QString("The garden plan, summed up."));

    ASSERT_TRUE(TaskWaiter::wait(sheet->save()));
    QList<VoiceNote> saved = synthesisNotes();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().title, rig.l10n.current().synthesisNoteTitle("Garden"));
    EXPECT_EQ(saved.first().transcript, QString("The garden plan, summed up."));
    EXPECT_TRUE(rig.messages().contains("info: Synthesis saved as note"));

    // Viewing the stored synthesis and saving it again finds the note instead of a copy.
    synthesizeAndWait();
    // The first run has stored its text in the project, so the same menu entry now leads to a
    // choice instead of a new run.
    ASSERT_EQ(choice.size(), 1);
    synthesis().viewStoredSynthesis();
    ASSERT_EQ(result.size(), 2);
    // Saving reports success again although no note is added, as the count below shows.
    ASSERT_TRUE(TaskWaiter::wait(synthesis().shownResult()->save()));
    EXPECT_EQ(synthesisNotes().size(), 1);
}

TEST_F(HomeSynthesisTest, TheChoiceShowsTheDateAndRegenerateWritesANewOne) {
    rig.addNote("a", 1, QString("Water the beans."), garden.id);
    // Written into the table before the project is shown, so that it is loaded with a synthesis.
    // The column holds seconds, hence the division of the milliseconds by 1000.
    rig.database.execute(QStringLiteral("UPDATE projects SET synthesis_text = 'Old plan.', synthesized_at = ? WHERE id = ?"),
                         {QDateTime(QDate(2025, 3, 5), QTime(9, 30)).toMSecsSinceEpoch() / 1000, garden.id});
    show(garden.id, QString());
    QSignalSpy choice(&synthesis(), &HomeSynthesisController::choiceRequested);
    QSignalSpy progress(&synthesis(), &HomeSynthesisController::progressStarted);
    // Called directly and not through synthesizeAndWait, because only the question is expected and
    // no progress may start.
    synthesis().synthesizeCurrentProject();
    ASSERT_EQ(choice.size(), 1);
    EXPECT_EQ(progress.size(), 0);

    server.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, "New plan."));
    QSignalSpy result(&synthesis(), &HomeSynthesisController::resultRequested);
    // Writes a new synthesis without asking again, as the choice to regenerate does, and returns
    // when the run is over.
    TaskWaiter::wait(synthesis().doSynthesis());
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(synthesis().shownResult()->text(), "New plan.");
    // Without a name in the state the note is titled for "Project".
    ASSERT_TRUE(TaskWaiter::wait(synthesis().shownResult()->save()));
    ASSERT_EQ(synthesisNotes().size(), 1);
    EXPECT_EQ(synthesisNotes().first().title, rig.l10n.current().synthesisNoteTitle("Project"));
    // The day the stored synthesis was made, as English writes a date.
    EXPECT_EQ(choice.at(0).at(0).toString(), "3/5/2025");
}

TEST_F(HomeSynthesisTest, NoTranscriptsAndModelErrorsAreSaidAfterTheProgress) {
    // A note without a transcript: the project is not empty, yet there are no words to send.
    rig.addNote("silent", 1, std::nullopt, garden.id);
    show(garden.id, "Garden");
    QSignalSpy ended(&synthesis(), &HomeSynthesisController::progressEnded);
    QSignalSpy result(&synthesis(), &HomeSynthesisController::resultRequested);
    TaskWaiter::wait(synthesis().doSynthesis());
    // The progress has to end on a failure as well, or the page would stay covered by it.
    EXPECT_EQ(ended.size(), 1);
    EXPECT_EQ(rig.messages().last(), "error: No notes to synthesize");

    rig.addNote("spoken", 2, QString("Buy compost."), garden.id);
    // From here on the model answers each request with a server error, retries included.
    server.respondAlways(LlmProviderReplies::error(500, "the model is down"));
    TaskWaiter::wait(synthesis().doSynthesis());
    EXPECT_EQ(ended.size(), 2);
    EXPECT_EQ(result.size(), 0);
    EXPECT_TRUE(rig.messages().last().startsWith("error: ")) << rig.messages().last().toStdString();
    // The two failures must be told apart: this time there were words to send, and the model
    // failed.
    EXPECT_NE(rig.messages().last(), "error: No notes to synthesize");
    // A failed run must not leave an empty or partial text in the project.
    EXPECT_FALSE(rig.home().state().projectsMap.value(garden.id).synthesisText.has_value());

    // Without a project shown nothing happens.
    rig.home().setProjectFilter(std::nullopt, std::nullopt, std::nullopt);
    rig.waitForNotes();
    synthesis().synthesizeCurrentProject();
    EXPECT_FALSE(synthesis().isSynthesizing());
    // Still 2, from the two runs above: the call without a project started none.
    EXPECT_EQ(ended.size(), 2);
}

// A locked project while the vault is closed: the password first. Cancelled, nothing
// reaches the model and the page says that the project is locked; opened, the model gets
// the notes' words, never their marked form.
TEST_F(HomeSynthesisTest, ALockedProjectIsSynthesisedOnlyOnceTheVaultOpens) {
    const ProjectModel secret = rig.addProject("Secret", QStringLiteral("🔒"), true);
    // The vault is open only while the note is added, so that its text can be sealed; it is closed
    // again before the project is shown.
    rig.vault.unlocked = true;
    rig.addNote("s", 1, QString("The launch code is 1234."), secret.id);
    rig.vault.unlocked = false;
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, "Summed up."));
    show(secret.id, "Secret");

    // The controller alone refuses too: nothing is sent while the vault is closed.
    EXPECT_TRUE(TaskWaiter::wait(rig.home().synthesizeProject(secret.id)).isLocked());
    // The refusal comes before any request is made, which the empty list of the server proves.
    EXPECT_TRUE(server.requests().isEmpty());

    QSignalSpy result(&synthesis(), &HomeSynthesisController::resultRequested);
    // Stands for the password dialog: false is a cancelled one, true further down a right
    // password.
    rig.answerUnlock = [] { return false; };
    synthesizeAndWait();
    EXPECT_EQ(rig.unlocksAsked, 1);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(result.size(), 0);
    EXPECT_EQ(rig.messages().last(), "error: This project is locked");

    rig.answerUnlock = [] { return true; };
    QSignalSpy ended(&synthesis(), &HomeSynthesisController::progressEnded);
    synthesis().synthesizeCurrentProject();
    // The run may be over before the spy waits, and a wait for a signal already emitted would time
    // out; so the spy is looked at first.
    ASSERT_TRUE(!ended.isEmpty() || ended.wait(5000));
    EXPECT_EQ(rig.unlocksAsked, 2);
    // Exactly one request over the whole test, as the refused and the cancelled attempt sent none.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests().first().body.contains("The launch code is 1234."));
    // Sealed text carries this mark, so its absence shows that the note was opened before it was
    // sent.
    EXPECT_FALSE(server.requests().first().body.contains("QU_ENC:"));
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(synthesis().shownResult()->text(), "Summed up.");

    // Drawn from sealed notes, the stored synthesis is sealed too; its view opens it.
    const QString stored =
        fromSql<QString>(rig.database.scalar("SELECT synthesis_text FROM projects WHERE id = ?", {secret.id}));
    // Read from the table directly, since the controllers would hand out the opened text and hide
    // how it is stored.
    EXPECT_TRUE(VaultCipher::isEncrypted(stored)) << stored.toStdString();
    EXPECT_EQ(rig.vault.decryptText(stored), "Summed up.");
    synthesis().viewStoredSynthesis();
    ASSERT_EQ(result.size(), 2);
    EXPECT_EQ(synthesis().shownResult()->text(), "Summed up.");
}

TEST_F(HomeSynthesisTest, TheNewestStoredSynthesisNoteIsTheOneViewed) {
    // The project's list puts an old pinned one first and the newest unpinned before an
    // older one; neither end of the list is the newest.
    rig.addNote("older", 60, QString("Old."), garden.id, [](VoiceNote& n) {
        // This provider value is what tells a synthesis from an ordinary note; the note "plain"
        // below goes without it.
        n.transcriptionProvider = QStringLiteral("synthesis");
        n.isPinned = true;
    });
    rig.addNote("newer", 5, QString("New."), garden.id, [](VoiceNote& n) { n.transcriptionProvider = QStringLiteral("synthesis"); });
    rig.addNote("oldest", 90, QString("Oldest."), garden.id, [](VoiceNote& n) { n.transcriptionProvider = QStringLiteral("synthesis"); });
    // The newest note of all, one minute old, but no synthesis: picking by age alone would return
    // this one.
    rig.addNote("plain", 1, QString("Not a synthesis."), garden.id);
    const QList<VoiceNote> listed = TaskWaiter::wait(rig.notes.getNotesByProject(garden.id));
    // Secures the premise of the test: the pinned note really leads the list, so taking the first
    // entry would give the wrong one.
    ASSERT_EQ(listed.first().id, "older");
    EXPECT_EQ(SynthesisNotes::newest(listed)->id, "newer");

    // The projects page opens that one and makes no further note.
    ProjectsScreenController::Dependencies d;
    // Only what this path needs is filled in; the other dependencies keep their defaults.
    d.projects = &rig.projects;
    d.database = &rig.database.db();
    d.notes = &rig.notes;
    d.messages = &rig.snackbars;
    ProjectsScreenController page(std::move(d), QString());
    // The projects have to be loaded before one of them can be asked for its synthesis.
    TaskWaiter::wait(page.load());
    QSignalSpy opened(&page, &ProjectsScreenController::openNote);
    page.viewSynthesis(garden.id);
    // A read the database worker finished before it was awaited goes on without waiting,
    // so the page may have answered before the spy waits.
    ASSERT_TRUE(!opened.isEmpty() || opened.wait(2000)) << rig.messages().join(" | ").toStdString();
    EXPECT_EQ(opened.at(0).at(0).toString(), "newer");
    // Still the three that the test added; opening a stored synthesis must not save another.
    EXPECT_EQ(synthesisNotes().size(), 3);
}

}  // namespace
}  // namespace quillora::test
