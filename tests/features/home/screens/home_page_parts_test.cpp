// The home page's view models on a real test database, with a loopback language model:
// the selection's copy, rewrite, merge, move, share and delete with their questions
// answered as a user would, the overflow menu's entries for each kind of list, where
// the page leads and what it reloads, the vault's unlock, the project's AI context, and
// the height of the recording area.
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/database/system_project_ids.h"
#include "core/storage/app_storage_directory_resolver.h"
#include "core/utils/logger.h"
#include "servers/llm_provider_replies.h"
#include "support/home_page_parts_rig.h"
#include "support/scripted_password_dialog.h"

namespace quillora::test {
namespace {

// Plays the person in front of the page. The view models ask through signals, and SetUp answers
// them from `answers` and `styleChoice`, which a test fills before it starts an action. The test
// then waits for the action's task and checks the questions asked, the messages shown, the list
// and the store. Nothing resets the script between two actions of one test, so answers that were
// not used up and questions already recorded carry over unless the test assigns or clears them.
class HomePagePartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::setPrinter([](const QString&) {});
        // The same object serves as sender and as context of the connections and timers below, so
        // none of these lambdas runs once it is destroyed.
        HomeSelectionActions& actions = parts.parts().selection();
        // The view's answers, given a turn after each question, as a person would.
        QObject::connect(&actions, &HomeSelectionActions::confirmationRequested, &actions,
                         [this, &actions](const QString& title, const QString& message, const QString&,
                                          const QString& tone) {
                             questions << title + " [" + tone + "]";
                             questionTexts << message;
                             // Answers are used from the front, one for each question: {true,
                             // false} confirms the first and refuses the second. With none left
                             // the answer is no, so a question the test did not foresee cancels
                             // the action instead of confirming it.
                             const bool yes = answers.isEmpty() ? false : answers.takeFirst();
                             // The answer waits for the event loop, so it comes after the signal's
                             // emission has returned and not from inside it. `yes` is captured by
                             // value because this handler has ended by the time the timer fires.
                             QTimer::singleShot(0, &actions, [&actions, yes] { actions.answerConfirmation(yes); });
                         });
        QObject::connect(&actions, &HomeSelectionActions::stylesLoaded, &actions,
                         [this, &actions](const QVariantList& rows) {
                             pickerRows = rows;
                             QTimer::singleShot(0, &actions, [this, &actions] {
                                 // An empty choice stands for a picker closed without choosing.
                                 // The field is read when the timer fires, not when the styles
                                 // arrive.
                                 if (styleChoice.isEmpty()) actions.stylePickerClosed();
                                 else actions.chooseStyle(styleChoice);
                             });
                         });
    }
    // The silent printer is set through a static function, so without this it would stay in place
    // for the tests that run after this one.
    void TearDown() override { Logger::resetPrinter(); }

    HomeSelectionActions& actions() { return parts.parts().selection(); }
    // Makes exactly these notes the selection. The clearing comes first because toggling a note
    // that is already selected would take it out again.
    void select(const QStringList& ids) {
        rig.home().clearSelection();
        for (const QString& id : ids) rig.home().toggleSelection(id);
    }
    // Reads the note from the store and not from the page's list, so a check sees what was really
    // written. Empty when the note has been deleted.
    std::optional<VoiceNote> stored(const QString& id) { return TaskWaiter::wait(rig.notes.getNoteById(id)); }
    // The newest message as "info: ..." or "error: ...", or an empty string when none was shown,
    // since last() must not be called on an empty list.
    QString lastMessage() const { return rig.messages().isEmpty() ? QString() : rig.messages().last(); }
    QList<VoiceNote> all() { return TaskWaiter::wait(rig.notes.getAllNotesGlobal()); }
    // Tests add notes and change rows behind the page's back; this makes the list read the store
    // again and waits until it has.
    void reload() { TaskWaiter::wait(rig.home().loadNotes()); }
    // Stores a style the picker can offer; a test then puts its id, not its name, into
    // `styleChoice`. Without a language the style is stored with none.
    WritingStyle customStyle(const QString& name, std::optional<QString> language = std::nullopt) {
        return TaskWaiter::wait(parts.styles.createCustomStyle(name, "Write it " + name, QStringLiteral("🎩"),
                                                               std::nullopt, language));
    }

    HomeTestRig rig;
    // Built from the rig, so it has to be declared after it; members are destroyed in reverse
    // order, which also takes the page parts down before the rig they use.
    HomePagePartsRig parts{rig};
    QList<bool> answers;
    // Each question as "title [tone]", for example "Move to trash [accent]". The message of the
    // same question is at the same index in `questionTexts`.
    QStringList questions;
    QStringList questionTexts;
    QString styleChoice;
    QVariantList pickerRows;
};

TEST_F(HomePagePartsTest, DeletingAsksFirstAndReportsWhatWasDeletedAndWhatFailed) {
    rig.addNote("a", 1, QString("one"));
    rig.addNote("b", 2, QString("two"));
    rig.addNote("c", 3, QString("three"));
    reload();

    // Cancelled: nothing changes, the selection stays.
    select({"a", "b"});
    answers = {false};
    TaskWaiter::wait(actions().deleteSelectedAsync());
    // The tone is part of the check: a move to the trash is asked in the accent tone, the
    // permanent delete further down in the destructive one.
    EXPECT_EQ(questions, QStringList{"Move to trash [accent]"});
    EXPECT_EQ(rig.home().state().selectedNoteIds.size(), 2);
    EXPECT_EQ(rig.listedIds().size(), 3);

    // Confirmed in a project list: to the Trash.
    answers = {true};
    // Works on the selection the cancelled attempt left behind, so no note is selected again here.
    TaskWaiter::wait(actions().deleteSelectedAsync());
    EXPECT_EQ(stored("a")->projectId, SystemProjectIds::trash);
    EXPECT_EQ(stored("b")->projectId, SystemProjectIds::trash);
    EXPECT_EQ(rig.listedIds(), QStringList{"c"});
    EXPECT_TRUE(rig.home().state().selectedNoteIds.isEmpty());
    EXPECT_EQ(rig.messages().last(), "info: Moved to trash");

    // In the trash view for good, with the singular form for one note.
    rig.home().setProjectFilter(QStringLiteral("__trash__"), std::nullopt, std::nullopt);
    // The filter change returns no task to wait on, so the test waits for the new list before it
    // selects from it.
    rig.waitForNotes();
    select({"a"});
    answers = {true};
    // The earlier questions are dropped so that the comparison below sees only the one asked in
    // the trash view.
    questions.clear();
    TaskWaiter::wait(actions().deleteSelectedAsync());
    EXPECT_EQ(questions, QStringList{"Delete permanently [destructive]"});
    // Gone from the store altogether, where the delete from the project list only changed the
    // note's project.
    EXPECT_FALSE(stored("a"));
    EXPECT_EQ(rig.messages().last(), "info: Deleted: 1 note");

    // One delete refused by the store: the rest still go and the report counts both.
    rig.home().setProjectFilter(std::nullopt, std::nullopt, std::nullopt);
    rig.waitForNotes();
    rig.addNote("d", 4, QString("four"));
    reload();
    // The trigger aborts each update of the row of "c" and lets the others through. A move to the
    // trash updates the row, so of the two selected notes one fails and one succeeds. It is
    // created after the notes are in place and stays until the end of the test.
    rig.database.execute(QStringLiteral("CREATE TRIGGER keep_c BEFORE UPDATE ON notes WHEN OLD.id = 'c' "
                                        "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    select({"c", "d"});
    answers = {true};
    TaskWaiter::wait(actions().deleteSelectedAsync());
    EXPECT_EQ(stored("d")->projectId, SystemProjectIds::trash);
    EXPECT_NE(stored("c")->projectId, SystemProjectIds::trash);
    // The failure of the single note has its own message, followed by the summary; that is why
    // this looks through the whole list and the next line only at the last entry.
    EXPECT_TRUE(rig.messages().contains("error: Error deleting: "));
    // "d" is the one deleted and "c" the one that failed.
    EXPECT_EQ(rig.messages().last(), "error: Deleted 1, 1 failed");
    EXPECT_EQ(rig.listedIds(), QStringList{"c"});
}

TEST_F(HomePagePartsTest, DeletingLeavesSelectedNotesThatLeftTheList) {
    rig.addNote("shown", 1, QString("one"));
    rig.addNote("gone", 2, QString("two"));
    reload();
    QStringList asked;
    // A second listener beside the one from SetUp: it only records the message, while the
    // fixture's handler still gives the answer.
    QObject::connect(&actions(), &HomeSelectionActions::confirmationRequested, &actions(),
                     [&asked](const QString&, const QString& message, const QString&, const QString&) {
                         asked << message;
                     });

    // Both selected, then one taken out of the list by another screen (the note page
    // archiving it patches the list): only the listed note is asked about and deleted.
    select({"shown", "gone"});
    rig.home().removeNoteFromState("gone");
    ASSERT_EQ(rig.listedIds(), QStringList{"shown"});
    // The precondition of the case: taking a note out of the list leaves it in the selection, so
    // two are selected while one is listed.
    ASSERT_EQ(rig.home().state().selectedNoteIds.size(), 2);
    answers = {true};
    TaskWaiter::wait(actions().deleteSelectedAsync());
    // The count in the question is that of the notes that will be deleted, 1, and not the 2 that
    // are selected.
    EXPECT_EQ(asked, QStringList{"Move 1 note to trash?"});
    EXPECT_EQ(stored("shown")->projectId, SystemProjectIds::trash);
    // The note never had a project, so an empty project id shows it was not moved to the trash
    // with the other one.
    EXPECT_FALSE(stored("gone")->projectId.has_value());
    EXPECT_TRUE(rig.home().state().selectedNoteIds.isEmpty());

    // Nothing selected is listed any more: no question, nothing deleted, selection mode ends.
    reload();
    // The reload has brought "gone" back into the list, because it was never deleted from the
    // store; it is selected and then taken out of the list as before.
    select({"gone"});
    rig.home().removeNoteFromState("gone");
    asked.clear();
    // A yes is ready on purpose: if the question were asked after all, the delete would go through
    // and the checks below would fail.
    answers = {true};
    TaskWaiter::wait(actions().deleteSelectedAsync());
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(stored("gone")->projectId.has_value());
    EXPECT_TRUE(rig.home().state().selectedNoteIds.isEmpty());
}

// A card's rewrite as the program makes it: the key of each provider stored in the
// settings, the model asked through them, and the rewrite listed and said.
TEST_F(HomePagePartsTest, ACardsRewriteWithAStoredKeyOfEachProviderBecomesANote) {
    parts.llmFromStoredSettings = true;
    rig.addNote("src", 1, QString("we should meet on monday"), std::nullopt, [](VoiceNote& n) { n.title = "Meeting"; });
    reload();
    styleChoice = customStyle("Formal").id;
    struct Case {
        LLMProvider provider;
        // Pointer to the setter that stores this provider's key, so that one loop body can serve
        // all four providers.
        QCoro::Task<void> (SettingsService::*store)(QString);
    };
    const Case cases[] = {{LLMProvider::groq, &SettingsService::setGroqApiKey},
                          {LLMProvider::openai, &SettingsService::setOpenAIApiKey},
                          {LLMProvider::anthropic, &SettingsService::setAnthropicApiKey},
                          {LLMProvider::gemini, &SettingsService::setGeminiApiKey}};
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(llmProviderName(c.provider).toStdString());
        // Removes the key of the round before, so that the only provider key in the settings is
        // the one stored on the next line.
        TaskWaiter::wait(rig.settings.clearAll());
        TaskWaiter::wait((rig.settings.*c.store)(QStringLiteral("test-key")));
        parts.llm.respondAlways(LlmProviderReplies::chat(c.provider, "We shall convene on Monday."));
        // Taken before the rewrite starts, as the wait below has to tell new messages from those
        // of earlier rounds.
        const int before = int(rig.messages().size());
        // Starts the rewrite without handing back a task, so its end can only be seen by the
        // message it leaves.
        actions().rewriteNote("src");
        ++expected;
        // The text alone is not enough: from the second round on, the last message is already
        // "Rewrite Complete" when the wait begins. At least two more messages than before are
        // required; with 2 at the start, the wait goes on until there are 4.
        ASSERT_TRUE(QTest::qWaitFor([&] { return lastMessage() == "info: Rewrite Complete" && int(rig.messages().size()) > before + 1; }, 5000))
            << rig.messages().join(" / ").toStdString();
        int rewrites = 0;
        for (const VoiceNote& note : all())
            rewrites += note.transcriptionProvider == QStringLiteral("rewrite") && note.transcript == QString("We shall convene on Monday.");
        // The rewrites of earlier rounds stay in the store, so the expected number grows from 1 to
        // 4. A round that overwrote an earlier rewrite, or added two, would break the count.
        EXPECT_EQ(rewrites, expected);
    }
}

TEST_F(HomePagePartsTest, ARewriteBecomesANoteBesideItsSourceAndAFailedOneLeavesNothing) {
    const ProjectModel work = rig.addProject("Work");
    rig.addNote("src", 1, QString("we should meet on monday"), work.id, [](VoiceNote& n) { n.title = "Meeting"; });
    // Has neither transcript nor project; it is used further down for the rewrite that must be
    // refused.
    rig.addNote("bare", 2);
    rig.home().setProjectFilter(work.id, work.name, work.icon);
    rig.waitForNotes();
    const WritingStyle formal = customStyle("Formal", QStringLiteral("de"));
    parts.llm.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, "We shall convene on Monday."));

    // The picker lists the stored styles with their language in capitals.
    styleChoice = formal.id;
    select({"src"});
    TaskWaiter::wait(actions().rewriteSelectedAsync());
    EXPECT_TRUE(rig.home().state().selectedNoteIds.isEmpty());
    // Without this flag the loop would pass without checking anything if the style were missing
    // from the picker.
    bool listed = false;
    for (const QVariant& row : pickerRows)
        if (row.toMap().value("id") == formal.id) {
            listed = true;
            EXPECT_EQ(row.toMap().value("language").toString(), "DE");
            EXPECT_FALSE(row.toMap().value("builtIn").toBool());
        }
    EXPECT_TRUE(listed);
    QList<VoiceNote> rewrites;
    for (const VoiceNote& note : all())
        if (note.transcriptionProvider == QStringLiteral("rewrite")) rewrites << note;
    // Ends the test here if there is no rewrite, because the lines below index into the list.
    ASSERT_EQ(rewrites.size(), 1);
    // The title is put together from the style's emoji and name and the title of the source.
    EXPECT_EQ(rewrites[0].title, QString("🎩 Formal: Meeting"));
    EXPECT_EQ(rewrites[0].transcript, QString("We shall convene on Monday."));
    // The rewrite goes into the project of its source, which is also the current filter; so it can
    // appear in the list.
    EXPECT_EQ(rewrites[0].projectId, work.id);
    EXPECT_EQ(stored("src")->transcript, QString("we should meet on monday"));
    EXPECT_TRUE(rig.listedIds().contains(rewrites[0].id));
    EXPECT_EQ(rig.messages().last(), "info: Rewrite Complete");

    // The model refuses: the placeholder goes again.
    parts.llm.respondAlways(LlmProviderReplies::error(400, "content refused"));
    // The picker still answers with the style chosen above, so this attempt gets as far as the
    // model and fails there.
    TaskWaiter::wait(actions().rewriteNoteInStyle(*stored("src")));
    int count = 0;
    for (const VoiceNote& note : all()) count += note.transcriptionProvider == QStringLiteral("rewrite");
    // The one left is the rewrite that succeeded before; the failed attempt added none that lasts.
    EXPECT_EQ(count, 1);
    // Only the beginning is compared, since the rest of the message depends on the error.
    EXPECT_TRUE(rig.messages().last().startsWith("error: Failed to rewrite: ")) << rig.messages().last().toStdString();

    // Closing the picker starts nothing; neither does a note without transcript, or no key.
    const int requests = int(parts.llm.requests().size());
    styleChoice.clear();
    TaskWaiter::wait(actions().rewriteNoteInStyle(*stored("src")));
    TaskWaiter::wait(actions().rewriteNoteInStyle(*stored("bare")));
    EXPECT_EQ(rig.messages().last(), "error: Transcribe the note first to rewrite it");
    parts.llmSettings->anthropicKey.reset();
    // A style is chosen again, so a closed picker cannot be the reason why this rewrite does not
    // start; only the missing key is.
    styleChoice = formal.id;
    TaskWaiter::wait(actions().rewriteNoteInStyle(*stored("src")));
    EXPECT_EQ(rig.messages().last(), "error: Configure Anthropic, OpenAI or Gemini API key in Settings") << rig.messages().join(" | ").toStdString();
    // None of the three attempts sent the model a request: the number is the one taken before
    // them.
    EXPECT_EQ(parts.llm.requests().size(), requests);
    count = 0;
    for (const VoiceNote& note : all()) count += note.transcriptionProvider == QStringLiteral("rewrite");
    EXPECT_EQ(count, 1);
}

TEST_F(HomePagePartsTest, MergingAsksAboutMissingTranscriptsThenForTheMergeAndOpensTheResult) {
    rig.addNote("a", 1, QString("first part"));
    rig.addNote("b", 2);
    reload();
    // One note is too few: the merge ends with the message below.
    select({"a"});
    TaskWaiter::wait(actions().mergeSelectedAsync());
    EXPECT_EQ(rig.messages().last(), "error: You need to select at least 2 notes to merge");

    // Either question cancelled: everything as it was.
    for (const QList<bool>& script : {QList<bool>{false}, QList<bool>{true, false}}) {
        // Selected afresh for each script. The first one refuses the question about the missing
        // transcript, the second accepts it and refuses the merge itself.
        select({"a", "b"});
        answers = script;
        questions.clear();
        TaskWaiter::wait(actions().mergeSelectedAsync());
        // Asked because "b" has no transcript, and before the question about the merge.
        EXPECT_EQ(questions.first(), "Notes without transcript [warning]");
        // A refusal ends the asking: {false} leads to one question, {true, false} to two.
        EXPECT_EQ(questions.size(), script.size());
        EXPECT_EQ(rig.home().state().selectedNoteIds.size(), 2);
        EXPECT_TRUE(stored("a") && stored("b"));
    }
    // Still the questions of the second script, whose last one is the merge question.
    EXPECT_EQ(questions.last(), "Merge notes? [accent]");

    answers = {true, true};
    // Created after the cancelled attempts, so its count of 1 belongs to the merge that runs.
    QSignalSpy busy(&actions(), &HomeSelectionActions::busyEnded);
    TaskWaiter::wait(actions().mergeSelectedAsync());
    EXPECT_EQ(busy.size(), 1);
    EXPECT_EQ(rig.messages().last(), "info: 2 notes merged");
    // Both sources have left the list and the merged note stands in their place. The test stops
    // here otherwise, as the next line takes the first id.
    ASSERT_EQ(rig.listedIds().size(), 1);
    const QString merged = rig.listedIds().first();
    EXPECT_NE(merged, "a");
    EXPECT_TRUE(stored(merged)->transcript->contains("first part"));
    EXPECT_TRUE(rig.home().state().selectedNoteIds.isEmpty());
    ASSERT_FALSE(parts.pushes.isEmpty());
    EXPECT_EQ(parts.pushes.last().route, "noteDetail");
    // The page that opens is given the new note's id, not that of one of the sources.
    EXPECT_EQ(parts.pushes.last().arguments.value("noteId").toString(), merged);
}

// The confirmation names what the setting will do to the recordings; a join that fails
// stores and deletes nothing, and says so.
TEST_F(HomePagePartsTest, TheMergeQuestionSaysWhatBecomesOfTheRecordingsAndAFailedJoinKeepsThem) {
    // The folder comes from a resolver shared by the whole process and not from the rig, which is
    // why the test removes its files itself at the end.
    const QString folder = TaskWaiter::wait(AppStorageDirectoryResolver::instance().audioDirectory());
    QStringList files;
    for (const QString& id : {QStringLiteral("a"), QStringLiteral("b")}) {
        const QString path = QDir(folder).filePath("merge_question_" + id + ".m4a");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("audio of " + id.toUtf8());
        files << path;
        // Both notes get a transcript, so the question about missing transcripts is not asked and
        // the single answer of each round goes to the merge question.
        rig.addNote(id, id == "a" ? 1 : 2, "words of " + id, std::nullopt, [&](VoiceNote& n) { n.audioPath = path; });
    }
    reload();
    struct Case {
        const char* name;
        std::optional<bool> dropSetting;  // none: the default
        QString question;
    };
    const QString deleted = "The selected notes will be merged into one. Their recordings will be deleted together "
                            "with the merged notes.";
    const QString joined = "The selected notes will be merged into one. Their recordings will be joined into one recording.";
    // The default has to come first: the other rounds write the setting, and it stays written for
    // those after them.
    for (const Case& c : std::initializer_list<Case>{
             {"default", std::nullopt, deleted}, {"delete", true, deleted}, {"keep", false, joined}}) {
        SCOPED_TRACE(c.name);
        if (c.dropSetting) TaskWaiter::wait(rig.settings.setDeleteAudioOnMerge(*c.dropSetting));
        select({"a", "b"});
        // Refused each time, so both notes and their files are still there for the next round.
        answers = {false};
        questionTexts.clear();
        TaskWaiter::wait(actions().mergeSelectedAsync());
        EXPECT_EQ(questionTexts, QStringList{c.question});
    }

    // Kept recordings whose join fails: both notes and both files stay, and the page says so.
    rig.joinFails = true;
    // The setting is still the "keep" of the last round, so this merge has to join the recordings
    // and meets the failure.
    select({"a", "b"});
    answers = {true};
    TaskWaiter::wait(actions().mergeSelectedAsync());
    EXPECT_EQ(lastMessage(), "error: The recordings could not be joined, so nothing was merged: every note and its "
                             "recording is kept.");
    EXPECT_EQ(all().size(), 2);
    for (const QString& path : files) EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    // The selection survives the failed merge, so the user could try again without selecting the
    // notes anew.
    EXPECT_EQ(rig.home().state().selectedNoteIds.size(), 2);
    // Cleans up the shared audio folder, where the files would otherwise stay after the test.
    for (const QString& path : files) QFile::remove(path);
}

TEST_F(HomePagePartsTest, MovingNamesTheTargetOrNoProjectAndCopyingFallsBackToTheTitle) {
    const ProjectModel ideas = rig.addProject("Ideas", QStringLiteral("💡"));
    rig.addNote("a", 1, QString("alpha"));
    rig.addNote("b", 2, QString("beta"));
    rig.addNote("empty", 3, QString(""));
    reload();

    // Dismissed (no answer): nothing moves, the selection stays.
    select({"a", "b"});
    // The task ends with the sheet open; the choice comes later and separately, through
    // moveToAsync. Here it does not come, which is what dismissing the sheet amounts to.
    TaskWaiter::wait(actions().moveSelectedAsync());
    EXPECT_EQ(parts.moveSheetsOpened, 1);
    EXPECT_EQ(rig.home().state().selectedNoteIds.size(), 2);
    EXPECT_EQ(stored("a")->projectId, std::nullopt);

    // Opens the sheet again for the same selection, which the dismissed one left untouched. The
    // move is only done by the answer on the next line.
    TaskWaiter::wait(actions().moveSelectedAsync());
    TaskWaiter::wait(actions().moveToAsync(ideas.id));
    EXPECT_EQ(stored("a")->projectId, ideas.id);
    EXPECT_EQ(stored("b")->projectId, ideas.id);
    EXPECT_EQ(lastMessage(), "info: Moved to Ideas (2)");

    select({"a"});
    TaskWaiter::wait(actions().moveSelectedAsync());
    TaskWaiter::wait(actions().moveToAsync(QStringLiteral("__inbox__")));
    // "__inbox__" is an answer of the sheet and not a project: the note ends up with no project id
    // instead of with that string.
    EXPECT_FALSE(stored("a")->projectId);
    EXPECT_EQ(lastMessage(), "info: Moved to No project (1)");
    // A second answer of the same sheet moves nothing.
    TaskWaiter::wait(actions().moveToAsync(ideas.id));
    // The first answer used up the pending move, so the note stays without a project.
    EXPECT_FALSE(stored("a")->projectId);

    // Transcript, else summary, else the display title ("Voice Note" and the time).
    select({"empty"});
    actions().copySelected();
    ASSERT_EQ(parts.copied.size(), 1);
    const QDateTime made = stored("empty")->createdAt;
    // Hour and minute are padded to two digits, so a note made at 9:05 gives "Voice Note 09:05".
    // The time is that of the stored note, not of the copying.
    EXPECT_EQ(parts.copied[0], QStringLiteral("Voice Note %1:%2").arg(made.time().hour(), 2, 10, QChar('0'))
                                   .arg(made.time().minute(), 2, 10, QChar('0')));
    EXPECT_TRUE(rig.home().state().selectedNoteIds.isEmpty());
    EXPECT_EQ(rig.messages().last(), "info: Copied to clipboard");

    select({"b", "a"});
    TaskWaiter::wait(actions().shareSelectedAsync());
    ASSERT_EQ(parts.shared.size(), 1);
    // The two notes go out together in one share, not in two.
    EXPECT_EQ(parts.shared[0].size(), 2);
    EXPECT_TRUE(rig.home().state().selectedNoteIds.isEmpty());
}

TEST_F(HomePagePartsTest, TheMenuOffersProjectEntriesOnlyForRealProjectsAndRunsWhatIsShown) {
    const ProjectModel work = rig.addProject("Work");
    TaskWaiter::wait(rig.database.db().saveProjectContext(work.id, "clients and budgets"));
    // Turns the menu for the given flags into one line of text: the entries' values in order, with
    // "|" for a row without a value, which is a separator. One comparison thus checks which
    // entries there are, their order and their grouping.
    const auto values = [](const HomeOverflowMenu::Flags& flags) {
        QStringList shown;
        for (const QVariant& row : HomeOverflowMenu::entriesFor(flags, L10nScope(QStringLiteral("en")).current()))
            shown << (row.toMap().value("value").toString().isEmpty() ? "|" : row.toMap().value("value").toString());
        return shown.join(' ');
    };
    struct Case {
        const char* name;
        std::optional<QString> projectId;
        bool hasNotes;
        bool bubbleAvailable;
        const char* expected;
    };
    // The trash is in the table in both its forms, as a view and by its project id, and neither
    // gets project entries, while the scratchpad does. A project without notes loses "export" and
    // "view_mode" but keeps "synthesis" and "edit_context".
    for (const Case& c : std::initializer_list<Case>{
             {"all notes", std::nullopt, true, false, "translator | view_mode digest | import import_text | settings"},
             {"archive", QString("__archive__"), true, false, "translator | view_mode digest | import import_text | settings"},
             {"trash view", QString("__trash__"), true, false, "translator | view_mode digest | import import_text | settings"},
             {"trash project", SystemProjectIds::trash, true, false, "translator | view_mode digest | import import_text | settings"},
             {"scratchpad", SystemProjectIds::scratchpad, true, false, "translator | synthesis export edit_context view_mode digest | import import_text | settings"},
             {"empty project", work.id, false, false, "translator | synthesis edit_context digest | import import_text | settings"},
             // The bubble's switch only where the platform can draw the bubble.
             {"all notes, bubble", std::nullopt, true, true, "translator | view_mode digest | import import_text floating | settings"},
             {"project, bubble", work.id, true, true, "translator | synthesis export edit_context view_mode digest | import import_text floating | settings"},
         }) {
        HomeOverflowMenu::Flags flags;
        flags.isRealProject = HomeOverflowMenu::isRealProject(c.projectId);
        flags.hasNotes = c.hasNotes;
        flags.bubbleAvailable = c.bubbleAvailable;
        EXPECT_EQ(values(flags), c.expected) << c.name;
    }

    // A stored synthesis and context are highlighted; the list's own state drives it.
    rig.database.execute(QStringLiteral("UPDATE projects SET synthesis_text = 'summary' WHERE id = ?"), {work.id});
    rig.addNote("w", 1, QString("x"), work.id);
    rig.home().setProjectFilter(work.id, work.name, work.icon);
    // The synthesis was written straight into the database, so the page has to read its projects
    // again before the menu can know of it.
    TaskWaiter::wait(rig.home().refresh());
    // Keyed by value for the lookups below; the separators all have an empty value and fall
    // together under one key, which no check uses.
    QHash<QString, QVariantMap> byValue;
    for (const QVariant& row : parts.parts().menu().entries()) byValue.insert(row.toMap().value("value").toString(), row.toMap());
    // The entry's text changes as well as its highlight once a synthesis is stored.
    EXPECT_EQ(byValue.value("synthesis").value("text").toString(), "View Synthesis");
    EXPECT_TRUE(byValue.value("synthesis").value("highlighted").toBool());
    EXPECT_TRUE(byValue.value("edit_context").value("highlighted").toBool());
    EXPECT_FALSE(byValue.value("export").value("highlighted").toBool());
    EXPECT_TRUE(byValue.value("translator").value("highlighted").toBool());

    parts.parts().menu().choose("digest");
    parts.parts().menu().choose("translator");
    parts.parts().menu().choose("settings");
    // An unknown value is ignored: the routes compared below hold just the three entries chosen
    // before it.
    parts.parts().menu().choose("no-such-entry");
    // This desktop cannot draw the bubble: the menu it shows has no switch for it.
    EXPECT_FALSE(byValue.contains("floating"));
    QStringList routes;
    for (const auto& push : parts.pushes) routes << push.route;
    EXPECT_EQ(routes, (QStringList{"digest", "translator", "settings"}));
    const bool compact = rig.home().state().isCompactView;
    parts.parts().menu().choose("view_mode");
    // Compared with the mode before the choice, so the check does not depend on which one the page
    // starts in.
    EXPECT_NE(rig.home().state().isCompactView, compact);
}

TEST_F(HomePagePartsTest, AContextOfBlanksRemovesTheContextAndStillSaysSaved) {
    const ProjectModel work = rig.addProject("Work");
    rig.home().setProjectFilter(work.id, work.name, work.icon);
    TaskWaiter::wait(rig.home().refresh());
    HomeProjectActions& project = parts.parts().projectActions();
    QSignalSpy dialog(&project, &HomeProjectActions::contextDialogRequested);

    TaskWaiter::wait(project.saveContextAsync("  the Q3 launch  "));
    // The text is trimmed before it is kept, and the page's own state has it without a reload by
    // the test.
    EXPECT_EQ(rig.home().state().projectsMap.value(work.id).context, QString("the Q3 launch"));
    EXPECT_EQ(rig.messages().last(), "info: Context saved");
    project.editContext();
    ASSERT_EQ(dialog.size(), 1);
    // takeFirst also empties the spy, so the next dialog's arguments are at the front again.
    EXPECT_EQ(dialog.takeFirst().at(0).toString(), "the Q3 launch");

    TaskWaiter::wait(project.saveContextAsync("   "));
    // Accepts a missing context as well as an empty one; either way the dialog opens with an empty
    // field.
    EXPECT_FALSE(rig.home().state().projectsMap.value(work.id).context.value_or(QString()).size());
    EXPECT_EQ(rig.messages().last(), "info: Context saved");
    project.editContext();
    EXPECT_EQ(dialog.takeFirst().at(0).toString(), "");

    // The export sheet counts the notes shown now.
    rig.addNote("w1", 1, QString("x"), work.id);
    reload();
    QSignalSpy sheet(&project, &HomeProjectActions::exportSheetRequested);
    project.exportCurrentProject();
    ASSERT_EQ(sheet.size(), 1);
    // The second argument of the signal is the number of notes, here the single one added above.
    EXPECT_EQ(sheet.first().at(1).toInt(), 1);
}

TEST_F(HomePagePartsTest, TheNotePageOpensWithItsListAndTheProjectsAnswerBecomesTheFilter) {
    rig.addNote("a", 1, QString("one"));
    rig.addNote("b", 2, QString("two"));
    reload();
    HomeNavigation& nav = parts.parts().navigation();

    TaskWaiter::wait(nav.openNoteAsync("b"));
    ASSERT_EQ(parts.pushes.size(), 1);
    EXPECT_EQ(parts.pushes[0].route, "noteDetail");
    // The page receives the whole list in its order, not only the note opened; "b" is second, so
    // its index, counted from 0, is 1.
    EXPECT_EQ(parts.pushes[0].arguments.value("noteIds").toStringList(), (QStringList{"a", "b"}));
    EXPECT_EQ(parts.pushes[0].arguments.value("index").toInt(), 1);

    // Gone from the store since the list was read: no page, the list is read again.
    rig.database.execute(QStringLiteral("DELETE FROM notes WHERE id = 'a'"));
    TaskWaiter::wait(nav.openNoteAsync("a"));
    // Still the push from before: opening the deleted note added none.
    EXPECT_EQ(parts.pushes.size(), 1);
    EXPECT_EQ(rig.listedIds(), QStringList{"b"});

    // Answers of the projects page.
    const ProjectModel work = rig.addProject("Work");
    TaskWaiter::wait(nav.applyProjectsResult(QVariantMap{{"action", "record"}}));
    EXPECT_EQ(parts.recordingsStarted, 1);
    // The "record" answer starts a recording and leaves the filter as it was.
    EXPECT_FALSE(rig.home().state().currentProjectId);
    TaskWaiter::wait(nav.applyProjectsResult(QVariantMap{{"id", "__archive__"}, {"name", "Archive"}, {"icon", ""}}));
    EXPECT_EQ(rig.home().state().currentProjectId, QString("__archive__"));
    TaskWaiter::wait(nav.applyProjectsResult(QVariantMap{{"id", work.id}, {"name", work.name}, {"icon", work.icon}}));
    EXPECT_EQ(rig.home().state().currentProjectId, work.id);
    // Only a real project is stamped as used.
    EXPECT_EQ(rig.database.execute(QStringLiteral("UPDATE projects SET name = name WHERE id = ? AND last_used_at IS NOT NULL"),
                                   {work.id}),
              1);
    // An empty answer, as when the projects page closes without a choice, keeps the current
    // filter.
    TaskWaiter::wait(nav.applyProjectsResult(QVariant()));
    EXPECT_EQ(rig.home().state().currentProjectId, work.id);

    // A note outside the current list opens without a position.
    TaskWaiter::wait(nav.openNoteAsync("b"));
    EXPECT_FALSE(parts.pushes.last().arguments.contains("index"));
    // "b" has no project while the list is filtered to one; the page gets the list's project id,
    // not one of the note's.
    EXPECT_EQ(parts.pushes.last().arguments.value("projectId").toString(), work.id);
}

TEST_F(HomePagePartsTest, TheVaultOpensByBiometricsWhenItCanElseByPassword) {
    const ProjectModel secret = rig.addProject("Secret", QStringLiteral("🔒"), true);
    rig.home().setProjectFilter(secret.id, secret.name, secret.icon);
    rig.waitForNotes();
    HomeNavigation& nav = parts.parts().navigation();
    QString given;
    VaultPasswordPrompt& prompt = *nav.passwordPrompt();
    // `given` is captured by reference and read when the dialog answers, so one connection serves
    // all the cases. An empty string cancels.
    QObject::connect(&prompt, &VaultPasswordPrompt::opened, &nav,
                     [&] { QTimer::singleShot(0, &nav, [&] { prompt.answer(given); }); });
    // A wrong password is said in the dialog, which stays open: the user then cancels.
    QStringList rejected;
    QObject::connect(&prompt, &VaultPasswordPrompt::rejected, &nav, [&](const QString& key) {
        rejected << key;
        QTimer::singleShot(0, &nav, [&] { prompt.answer(QString()); });
    });

    // `calls` is the exact sequence of steps expected from the vault, so it shows the way taken as
    // well as the outcome.
    struct Case {
        const char* name;
        bool cached, biometrics, authenticates;
        QString password;
        bool unlocked;
        QStringList calls;
        QString message;
        QStringList rejected{};
    };
    // Biometrics need a cached key: in the second case they are available, yet the way goes from
    // "cached" straight to "password". Refused biometrics fall back to the password. A cancelled
    // dialog never reaches the password check, so its calls end at "cached".
    for (const Case& c : std::initializer_list<Case>{
             {"biometrics", true, true, true, "", true, {"cached", "biometrics", "authenticate", "biometricUnlock"}, ""},
             {"no cached key", false, true, true, "right-password", true, {"cached", "password"}, ""},
             {"refused biometrics", true, true, false, "right-password", true, {"cached", "biometrics", "authenticate", "password"}, ""},
             {"wrong password", false, false, false, "guess", false, {"cached", "password"}, "", {"vaultWrongPassword"}},
             {"cancelled", false, false, false, "", false, {"cached"}, ""},
         }) {
        // The page's state and the vault each hold the lock separately, and a case before may have
        // opened them, so both are closed again.
        rig.home().setVaultUnlocked(false);
        rig.vault.unlocked = false;
        // Replaces the whole vault script, including the recorded calls, which start out empty for
        // each case.
        parts.vault = {c.cached, c.biometrics, c.authenticates, QStringLiteral("right-password"), {}};
        given = c.password;
        rig.shown.clear();
        rejected.clear();
        TaskWaiter::wait(nav.unlockVaultAsync());
        // The reload the unlock started ends here, not in the store of the next test.
        rig.waitForNotes();
        EXPECT_EQ(rig.home().state().isVaultUnlocked, c.unlocked) << c.name;
        EXPECT_EQ(parts.vault.calls, c.calls) << c.name;
        EXPECT_EQ(rig.messages().isEmpty() ? QString() : rig.messages().last(), c.message) << c.name;
        EXPECT_EQ(rejected, c.rejected) << c.name;
    }
}

// The home menu's "Share as text" of a locked project: the warning that the copy is not
// encrypted, then the password, also while the vault is open; cancelled or wrong,
// nothing is shared.
TEST_F(HomePagePartsTest, ALockedProjectsTextIsSharedOnlyAfterThePassword) {
    const ProjectModel secret = rig.addProject("Secret", QStringLiteral("🔒"), true);
    // The vault is opened here and the page told so below; the password has to be asked for even
    // so.
    rig.vault.unlocked = true;
    rig.addNote("s", 1, QString("The launch code is 1234."), secret.id);
    rig.home().setVaultUnlocked(true);
    TaskWaiter::wait(rig.home().refresh());
    rig.home().setProjectFilter(secret.id, secret.name, secret.icon);
    rig.waitForNotes();
    // Sharing works on the current project, so the cases mean nothing if the page does not know it
    // yet.
    ASSERT_TRUE(parts.parts().projectActions().currentProject());
    VaultPasswordPrompt* prompt = parts.parts().navigation().passwordPrompt();
    const QString warning = "warning: " + rig.l10n.current().lockedProjectCopyUnencrypted();

    // A wrong password is said in the dialog, which stays open; the bar says only the
    // warning and, once the text went, where it went.
    struct Case {
        const char* name;
        QStringList typed;
    } cases[] = {{"cancelled", {""}}, {"wrong, then cancelled", {"guess"}}, {"wrong, then right", {"guess", "right-password"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.shown.clear();
        parts.sharedTexts.clear();
        // Types the entries of `typed` in turn, with "" for cancelling. It lives for one round
        // only, so its counts start at zero for each case.
        ScriptedPasswordDialog dialog(prompt, c.typed);
        TaskWaiter::wait(parts.parts().projectActions().shareAsTextAsync());
        EXPECT_EQ(dialog.opened, 1);
        EXPECT_EQ(dialog.closed, 1);
        // "guess" is rejected once in both cases that type it; cancelling is not reported as a
        // rejection.
        EXPECT_EQ(dialog.rejections, c.typed.contains("guess") ? QStringList{"vaultWrongPassword"} : QStringList());
        EXPECT_FALSE(dialog.openAtRejection.contains(false)) << "a wrong password closed the dialog";
        ASSERT_FALSE(rig.messages().isEmpty());
        EXPECT_EQ(rig.messages().first(), warning);
        const bool right = c.typed.contains("right-password");
        EXPECT_EQ(parts.sharedTexts.size(), right ? 1 : 0);
        if (right) {
            EXPECT_TRUE(parts.sharedTexts[0].contains("The launch code is 1234."));
            // The text went to the clipboard, and that is what the page says.
            EXPECT_EQ(rig.messages().last(), "info: " + rig.l10n.current().copiedToClipboard());
            EXPECT_EQ(rig.l10n.current().copiedToClipboard(), "Copied to clipboard");
        } else {
            // The whole list is compared: after a cancelled dialog the warning is the only
            // message, with no word of the wrong password.
            EXPECT_EQ(rig.messages(), QStringList{warning});
        }
        // Whatever the dialog's outcome, the vault stays open as it was before.
        EXPECT_TRUE(rig.vault.unlocked);
    }
}

TEST(HomeLayoutTest, TheRecordingAreaFollowsTheWindowAndTheLiveTranscript) {
    struct Case {
        double available;
        bool landscape, live, hidden;
        double expected;
    };
    // In portrait, 800 gives 240, which is 30%, but 1200 gives 340 and not 360, so the growth
    // stops. In landscape, 300 gives half, 150; 150 gives 100 instead of 75, and 80 gives 80, as
    // the area cannot be taller than the space available. A live transcript raises the 240 for 800
    // to 340, and a hidden area takes no height at all.
    for (const Case& c : std::initializer_list<Case>{
             {800, false, false, false, 240},
             {1200, false, false, false, 340},
             {300, true, false, false, 150},
             {150, true, false, false, 100},
             {800, false, true, false, 340},
             {80, true, false, false, 80},
             {800, false, false, true, 0},
         })
        EXPECT_DOUBLE_EQ(HomePageParts::recordingAreaHeight(c.available, c.landscape, c.live, c.hidden), c.expected)
            << c.available << (c.landscape ? " landscape" : " portrait");
}

}  // namespace
}  // namespace quillora::test
