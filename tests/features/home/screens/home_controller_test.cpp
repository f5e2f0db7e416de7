// The home controller on a real test database: which notes each list shows, search,
// the tag filter, patches in place, new notes from recordings, automatic transcription
// and its refusals, deletes, bulk moves and merges, and the selection and reload rules.
#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "core/database/daos/notes_dao.h"
#include "core/utils/logger.h"
#include "features/home/screens/notes_list_model.h"
#include "support/home_test_rig.h"

namespace quillora::test {
namespace {

// The system projects' ids are spelled out here. If the program used another id for the
// Scratchpad, the quick note below would turn up among all notes.
const QString kScratchpad = QStringLiteral("system-scratchpad-project");
const QString kCalls = QStringLiteral("system-calls-project");

// Notes are mostly added before the first rig.home(), whose list then already holds them. A note
// added later through the rig is stored without the controller knowing, so it shows only after a
// reload.
class HomeControllerTest : public ::testing::Test {
protected:
    // The printer writes into this fixture's list, so TearDown has to remove it before the fixture
    // is destroyed.
    void SetUp() override { Logger::setPrinter([this](const QString& line) { lines << line; }); }
    void TearDown() override { Logger::resetPrinter(); }

    // Sets the list's source and waits for its reload.
    void show(std::optional<QString> projectId) {
        // The second and third arguments are the project's name and icon, which these tests mostly
        // do without.
        rig.home().setProjectFilter(projectId, std::nullopt, std::nullopt);
        rig.waitForNotes();
    }
    bool logged(const QString& start) const {
        // Compares only the start of a line, so that details at its end, such as an error's text,
        // need not be known.
        for (const QString& line : lines)
            if (line.startsWith(start)) return true;
        return false;
    }

    HomeTestRig rig;
    QStringList lines;
};

TEST_F(HomeControllerTest, TheInitialLoadListsActiveNotesPinnedFirstThenNewest) {
    rig.addNote("old", 30, QString("milk and bread"));
    rig.addNote("pinned", 90, std::nullopt, std::nullopt, [](VoiceNote& n) { n.isPinned = true; });
    rig.addNote("new", 5);
    rig.addNote("archived", 1, std::nullopt, std::nullopt, [](VoiceNote& n) { n.isArchived = true; });
    rig.addNote("quick", 2, std::nullopt, kScratchpad);
    rig.addNote("call", 3, std::nullopt, kCalls);

    HomeController& home = rig.home();
    QAbstractItemModelTester tester(&home.notesModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_FALSE(home.state().isLoading);
    // The pinned note is the oldest of all and still comes first. The archived, Scratchpad and
    // calls notes are newer than every listed one, so only their kind keeps them out.
    EXPECT_EQ(rig.listedIds(), (QStringList{"pinned", "new", "old"}));
    EXPECT_EQ(home.notesModel().rowCount(), 3);
    EXPECT_EQ(home.notesModel().data(home.notesModel().index(2), NotesListModel::TranscriptRole).toString(),
              "milk and bread");
    // The map also holds the system projects, though no project was added here.
    EXPECT_TRUE(home.state().projectsMap.contains(kScratchpad));
    EXPECT_TRUE(logged("[HomeController] loadNotes fetched 3 notes"));
}

TEST_F(HomeControllerTest, TheAllNotesListShowsItsFirstRowsAtOnceAndAppendsTheRest) {
    // More notes than the first two portions hold together, although one in seven goes to the
    // Scratchpad and is not listed.
    const int count = HomeController::firstPageRows + HomeController::laterPageRows + 25;
    // One transaction on the database's worker inserts the whole lot, which is far quicker than
    // saving the notes one by one.
    TaskWaiter::wait(rig.database.db().run([&](const SqlConnection& db) {
        db.transaction([&] {
            for (int i = 0; i < count; ++i) {
                // The number is padded to five digits, so that ids sort as text in the order of
                // their numbers: n00009 comes before n00010.
                NotesCompanion note = NotesCompanion::insert(QString("n%1").arg(i, 5, 10, QChar('0')));
                // Pairs of notes share a recording time, so the pages must not split or repeat a tie.
                note.recordedAt = rig.database.now().addSecs(-60 * (i / 2));
                note.isPinned = i % 1000 == 999;
                if (i % 7 == 3) note.projectId = kScratchpad;
                NotesDao::insertNote(db, note);
            }
        });
    }));
    QList<VoiceNote> expected = TaskWaiter::wait(rig.notes.getActiveNotes());
    expected.removeIf([](const VoiceNote& n) { return n.projectId == kScratchpad; });
    // The expected order is worked out here independently of the paging: pinned first, then
    // newest, then the higher id. Notes 0 and 1 share a time, so n00001 comes before n00000.
    std::stable_sort(expected.begin(), expected.end(), [](const VoiceNote& a, const VoiceNote& b) {
        if (a.isPinned != b.isPinned) return a.isPinned;
        if (a.createdAt != b.createdAt) return a.createdAt > b.createdAt;
        return a.id > b.id;
    });

    HomeController& home = rig.home(true);
    const HomeTestRig::PublishedStates& states = rig.published;
    QStringList ids = rig.listedIds();
    QStringList wanted;
    for (const VoiceNote& n : expected) wanted << n.id;
    EXPECT_EQ(ids, wanted);
    // removeDuplicates() returns how many entries it took out, so 0 means that no note was listed
    // twice. It changes the list, hence its place after the comparison.
    EXPECT_EQ(ids.removeDuplicates(), 0);
    // A state with the first rows, not loading, was shown before the whole list.
    const int pinned = int(std::count_if(expected.begin(), expected.end(), [](const VoiceNote& n) { return n.isPinned; }));
    // Pinned notes do not count towards the first portion: the early state holds all of them and
    // firstPageRows others.
    EXPECT_TRUE(states.sawNotLoadingWithRows(pinned + HomeController::firstPageRows)) << states.describe().toStdString();
    EXPECT_FALSE(home.state().isLoading);
}

TEST_F(HomeControllerTest, EachSourceShowsItsOwnNotes) {
    const ProjectModel garden = rig.addProject("Garden", "🌱");
    rig.addNote("inbox", 1);
    rig.addNote("garden", 2, std::nullopt, garden.id);
    rig.addNote("quick", 3, std::nullopt, kScratchpad);
    rig.addNote("archived", 4, std::nullopt, std::nullopt, [](VoiceNote& n) { n.isArchived = true; });
    rig.addNote("trashed", 5);
    TaskWaiter::wait(rig.notes.moveToTrash("trashed"));
    rig.home();

    struct Case {
        std::optional<QString> source;
        QStringList ids;
    };
    // All notes means the inbox and the user's projects. The Scratchpad, the archive and the trash
    // are left out and have to be chosen themselves.
    const Case cases[] = {
        {std::nullopt, {"inbox", "garden"}},
        {garden.id, {"garden"}},
        {kScratchpad, {"quick"}},
        {QString("__archive__"), {"archived"}},
        {QString("__trash__"), {"trashed"}},
        // No list of its own: taken for a project id, which no note has.
        {QString("__inbox__"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.value_or("all notes").toStdString());
        show(c.source);
        EXPECT_EQ(rig.listedIds(), c.ids);
        EXPECT_EQ(rig.home().state().currentProjectId, c.source);
    }
}

TEST_F(HomeControllerTest, SearchWaitsForAPauseAndCoversEveryListWhenGlobal) {
    const ProjectModel garden = rig.addProject("Garden");
    rig.addNote("a", 1, QString("plant tomatoes"), garden.id);
    rig.addNote("b", 2, QString("tomatoes for the market"), std::nullopt, [](VoiceNote& n) { n.isArchived = true; });
    rig.addNote("c", 3, QString("call the bank"));
    HomeController& home = rig.home();
    // The search starts from the empty Scratchpad, so whatever it finds must come from other
    // lists.
    show(kScratchpad);
    ASSERT_TRUE(rig.listedIds().isEmpty());

    home.toggleSearch();
    EXPECT_TRUE(home.state().isSearching);
    QSignalSpy loads(&home, &HomeController::notesLoaded);
    // The query in the state follows each keystroke at once, while the load waits until the typing
    // has stopped for searchDebounceMs.
    for (const QString text : {"t", "to", "tom", "tomatoes"}) home.setSearchQuery(text);
    EXPECT_EQ(home.state().searchQuery, "tomatoes");
    EXPECT_EQ(loads.size(), 0);
    QTest::qWait(HomeController::searchDebounceMs / 2);
    EXPECT_EQ(loads.size(), 0);
    ASSERT_TRUE(loads.wait(2000));
    // Waits out another full pause, in which a second load left over from the burst would show up.
    QTest::qWait(HomeController::searchDebounceMs + 100);
    EXPECT_EQ(loads.size(), 1);  // one search for the whole burst of typing
    QStringList found = rig.listedIds();
    found.sort();
    // The hits are sorted because their order is not the point. One lies in a project and the
    // other in the archive, and "c" does not contain the word.
    EXPECT_EQ(found, (QStringList{"a", "b"}));

    // One character (or blanks) finds nothing.
    for (const QString text : {"t", "   "}) {
        // Even a query too short to search for ends in a load, which empties the list.
        home.setSearchQuery(text);
        ASSERT_TRUE(loads.wait(2000));
        EXPECT_TRUE(rig.listedIds().isEmpty()) << text.toStdString();
    }

    home.toggleSearch();
    rig.waitForNotes();
    EXPECT_FALSE(home.state().isSearching);
    EXPECT_EQ(home.state().searchQuery, "");
    EXPECT_TRUE(rig.listedIds().isEmpty());  // back to the Scratchpad list
}

TEST_F(HomeControllerTest, WithoutGlobalSearchOnlyTheChosenProjectIsSearched) {
    // Stored before the controller exists, because it takes the setting from the store when it
    // starts.
    TaskWaiter::wait(rig.settings.setGlobalSearch(false));
    const ProjectModel garden = rig.addProject("Garden");
    rig.addNote("a", 1, QString("plant tomatoes"), garden.id);
    rig.addNote("b", 2, QString("tomatoes at the market"));
    HomeController& home = rig.home();
    EXPECT_FALSE(home.state().globalSearch);
    show(garden.id);
    home.toggleSearch();
    home.setSearchQuery("tomatoes");
    rig.waitForNotes();
    // The search begins only after the pause, so the wait above can end before it has started.
    // This sits the pause out, and the next wait covers the search itself.
    QTest::qWait(HomeController::searchDebounceMs + 50);
    rig.waitForNotes();
    // The note "b" has the word too, but it lies in the inbox.
    EXPECT_EQ(rig.listedIds(), QStringList{"a"});
}

TEST_F(HomeControllerTest, AnEmptyListSaysWhyItIsEmpty) {
    // A search or a tag filter that finds nothing is not a first start, and the trash
    // has its own empty state; an empty project or the archive invites to record.
    const ProjectModel garden = rig.addProject("Garden");
    const TagModel unused = TaskWaiter::wait(rig.tags.createTag("unused"));
    HomeController& home = rig.home();
    EXPECT_EQ(home.emptyKindText(), "start");

    // Stored without telling the controller; the search below must be what makes the list empty,
    // not an empty store.
    rig.addNote("a", 1, QString("plant tomatoes"));
    home.toggleSearch();
    home.setSearchQuery("cucumbers");
    QSignalSpy loads(&home, &HomeController::notesLoaded);
    ASSERT_TRUE(loads.wait(2000));
    EXPECT_TRUE(rig.listedIds().isEmpty());
    EXPECT_EQ(home.emptyKindText(), "noMatches");
    // An open search field without text shows the list itself.
    home.setSearchQuery("  ");
    // The text is right before any reload has run, so it follows from the query and not from the
    // rows.
    EXPECT_EQ(home.emptyKindText(), "start");
    home.toggleSearch();
    rig.waitForNotes();

    home.toggleTagFilter(unused.id);
    rig.waitForNotes();
    EXPECT_TRUE(rig.listedIds().isEmpty());
    EXPECT_EQ(home.emptyKindText(), "noMatches");
    home.clearTagFilters();
    rig.waitForNotes();

    struct Case {
        std::optional<QString> source;
        const char* kind;
    };
    // Both ids stand for the trash. The kind is worked out without a look at the rows: all notes
    // lists "a" by then and the answer is still "start".
    const Case cases[] = {
        {QString("__trash__"), "trash"},
        {QString("system-trash-project"), "trash"},
        {QString("__archive__"), "start"},
        {garden.id, "start"},
        {std::nullopt, "start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.value_or("all notes").toStdString());
        show(c.source);
        EXPECT_EQ(home.emptyKindText(), c.kind);
    }
}

TEST_F(HomeControllerTest, TheTagFilterKeepsNotesWithAnySelectedTag) {
    rig.addNote("work", 1);
    rig.addNote("home", 2);
    rig.addNote("both", 3);
    rig.addNote("none", 4);
    const TagModel work = TaskWaiter::wait(rig.tags.createTag("work"));
    const TagModel house = TaskWaiter::wait(rig.tags.createTag("house"));
    TaskWaiter::wait(rig.tags.addTagToNote("work", work.id));
    TaskWaiter::wait(rig.tags.addTagToNote("home", house.id));
    TaskWaiter::wait(rig.tags.addTagToNote("both", work.id));
    TaskWaiter::wait(rig.tags.addTagToNote("both", house.id));
    HomeController& home = rig.home();
    EXPECT_EQ(home.state().allTags.size(), 2);

    home.toggleTagFilter(work.id);
    rig.waitForNotes();
    EXPECT_EQ(rig.listedIds(), (QStringList{"work", "both"}));
    home.toggleTagFilter(house.id);
    rig.waitForNotes();
    // A second tag widens the list and does not narrow it. The note with both tags is listed once.
    EXPECT_EQ(rig.listedIds(), (QStringList{"work", "home", "both"}));
    EXPECT_EQ(home.state().selectedTagIds, (QStringList{work.id, house.id}));
    // The filter stays when the project changes.
    show(kScratchpad);
    // The selected tags belong to the whole screen and not to one project.
    EXPECT_EQ(home.state().selectedTagIds.size(), 2);
    show(std::nullopt);
    // A second toggle takes the tag out again. Only "house" is left, which the notes "home" and
    // "both" carry.
    home.toggleTagFilter(work.id);
    rig.waitForNotes();
    EXPECT_EQ(rig.listedIds(), (QStringList{"home", "both"}));
    home.clearTagFilters();
    rig.waitForNotes();
    EXPECT_EQ(rig.listedIds(), (QStringList{"work", "home", "both", "none"}));
}

TEST_F(HomeControllerTest, PatchesChangeOnlyTheRowsTheyTouch) {
    rig.addNote("a", 1);
    rig.addNote("b", 2);
    rig.addNote("c", 3);
    HomeController& home = rig.home();
    NotesListModel& model = home.notesModel();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The spies are created after the first load, so they count the patches alone.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    VoiceNote b = home.state().notes.at(1);
    b.transcript = QString("the transcript arrived");
    b.isTranscribed = true;
    home.updateNoteInState(b);
    ASSERT_EQ(changed.size(), 1);
    // dataChanged carries the first and the last changed row, and both being 1 means that only "b"
    // is drawn anew.
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 1);
    EXPECT_TRUE(model.data(model.index(1), NotesListModel::HasTextRole).toBool());

    VoiceNote stranger = b;
    stranger.id = "not-listed";
    // Updating a note that is not listed does nothing: it is not added, and no signal is sent.
    home.updateNoteInState(stranger);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(rig.listedIds(), (QStringList{"a", "b", "c"}));

    VoiceNote fresh = b;
    fresh.id = "fresh";
    home.addNoteToState(fresh);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 0);
    home.addNoteToState(fresh);  // no check for an existing entry: shown twice
    EXPECT_EQ(rig.listedIds(), (QStringList{"fresh", "fresh", "a", "b", "c"}));

    // Takes out both copies in one step. The signal names the first and the last removed row, here
    // 0 and 1.
    home.removeNoteFromState("fresh");
    EXPECT_EQ(rig.listedIds(), (QStringList{"a", "b", "c"}));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][2].toInt(), 1);

    changed.clear();
    home.addTranscribingNote("c");
    // The second call finds the id already there, so it neither repeats the entry nor reports a
    // change.
    home.addTranscribingNote("c");
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 2);
    EXPECT_EQ(home.state().transcribingNoteIds, QStringList{"c"});
    EXPECT_TRUE(model.data(model.index(2), NotesListModel::TranscribingRole).toBool());
    home.toggleSelection("a");
    EXPECT_TRUE(model.data(model.index(0), NotesListModel::SelectedRole).toBool());
    EXPECT_EQ(changed.size(), 2);
    // A reset would make the views drop their rows and build them again; none of these patches may
    // cause one.
    EXPECT_EQ(reset.size(), 0);
}

TEST_F(HomeControllerTest, ANoteFromARecordingGoesToTheShownProjectOrTheInbox) {
    const ProjectModel garden = rig.addProject("Garden");
    rig.addNote("old", 10);
    HomeController& home = rig.home();
    struct Case {
        std::optional<QString> source;
        std::optional<QString> project;
    };
    // The trash and the archive are views and not projects, so a recording made there goes to the
    // inbox. The Scratchpad is a real project and keeps its own.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {garden.id, garden.id},
        {kScratchpad, kScratchpad},
        {QString("__trash__"), std::nullopt},
        {QString("__archive__"), std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.value_or("all notes").toStdString());
        show(c.source);
        // Each case gets a file of its own, r0.m4a to r4.m4a, so no two notes share their audio.
        const QString path = rig.recordingFile(QString("r%1.m4a").arg(n++));
        const std::optional<VoiceNote> note = TaskWaiter::wait(home.createNoteFromRecording(path, 65));
        ASSERT_TRUE(note);
        EXPECT_EQ(note->projectId, c.project);
        EXPECT_EQ(note->duration, std::chrono::seconds(65));
        EXPECT_EQ(note->createdAt, rig.database.now());
        EXPECT_FALSE(note->title);
        // Shown at the top of whichever list is shown, until the next reload.
        EXPECT_EQ(rig.listedIds().value(0), note->id);
        // Read back from the store as well, because the entry in the list is only the controller's
        // copy. Recording from the trash must not produce a trashed note.
        const auto stored = TaskWaiter::wait(rig.notes.getNoteById(note->id));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->audioPath, path);
        EXPECT_FALSE(stored->trashedAt);
    }
}

TEST_F(HomeControllerTest, AutomaticTranscriptionAndItsRefusals) {
    rig.transcriber.delayMs = 1000;  // the first job is still running when it is asked again
    HomeController& home = rig.home();
    // Makes a recording file and a stored note that points to it, with the given length in
    // seconds.
    auto note = [&](const QString& id, int seconds) {
        const QString path = rig.recordingFile(id + ".m4a");
        return rig.addNote(id, 1, std::nullopt, std::nullopt, [&](VoiceNote& n) {
            n.audioPath = path;
            n.duration = std::chrono::seconds(seconds);
        });
    };
    const VoiceNote ok = note("ok", 30);
    EXPECT_EQ(TaskWaiter::wait(home.autoTranscribeIfEnabled(ok)), AutoTranscribeResult::enqueued);
    EXPECT_TRUE(home.state().transcribingNoteIds.contains("ok"));
    EXPECT_EQ(TaskWaiter::wait(home.autoTranscribeIfEnabled(ok)), AutoTranscribeResult::alreadyQueued);
    // A recording of 15 minutes reaches the default limit.
    EXPECT_EQ(TaskWaiter::wait(home.autoTranscribeIfEnabled(note("long", 15 * 60))), AutoTranscribeResult::alreadyQueued);
    EXPECT_EQ(autoTranscribeResultText(AutoTranscribeResult::alreadyQueued), "AutoTranscribeResult.alreadyQueued");

    TaskWaiter::wait(rig.settings.setTranscriptionProvider(TranscriptionProvider::openai));
    // The chosen provider has no key in this rig, which is noticed before anything is queued.
    EXPECT_EQ(TaskWaiter::wait(home.autoTranscribeIfEnabled(note("nokey", 30))), AutoTranscribeResult::noApiKey);
    // "Later" on the first run: no transcription until an engine is chosen.
    TaskWaiter::wait(rig.settings.setTranscriptionProvider(TranscriptionProvider::none));
    EXPECT_EQ(TaskWaiter::wait(home.autoTranscribeIfEnabled(note("noengine", 30))), AutoTranscribeResult::noEngine);
    // A refusal must leave no trace, neither in the queue nor as a row that seems to be
    // transcribing.
    EXPECT_FALSE(rig.queue.isNoteInQueue("noengine") || rig.queue.isNoteProcessing("noengine"));
    EXPECT_FALSE(home.state().transcribingNoteIds.contains("noengine"));
    TaskWaiter::wait(rig.settings.setAutoTranscribe(false));
    // The provider is still none at this point, so the switch is looked at before the engine: the
    // answer is disabled and not noEngine.
    EXPECT_EQ(TaskWaiter::wait(home.autoTranscribeIfEnabled(note("off", 30))), AutoTranscribeResult::disabled);
}

TEST_F(HomeControllerTest, DeletesRemoveTheNoteFromTheListOnlyWhenTheStoreDidIt) {
    rig.addNote("a", 1);
    rig.addNote("b", 2);
    HomeController& home = rig.home();
    home.toggleSelection("a");
    EXPECT_TRUE(TaskWaiter::wait(home.deleteNote("a")));
    EXPECT_EQ(rig.listedIds(), QStringList{"b"});
    // An ordinary delete keeps the note in the store with a trash time, so it can still be read.
    // The permanent one below removes it altogether.
    EXPECT_TRUE(TaskWaiter::wait(rig.notes.getNoteById("a"))->trashedAt);
    EXPECT_TRUE(home.state().selectedNoteIds.contains("a"));  // callers clear the selection
    EXPECT_TRUE(TaskWaiter::wait(home.permanentlyDeleteNote("b")));
    EXPECT_TRUE(rig.listedIds().isEmpty());
    EXPECT_FALSE(TaskWaiter::wait(rig.notes.getNoteById("b")));
}

TEST_F(HomeControllerTest, AReloadPrunesTheSelectionAndBulkMovesActOnListedNotesOnly) {
    const ProjectModel garden = rig.addProject("Garden");
    rig.addNote("a", 1);
    rig.addNote("b", 2);
    rig.addNote("c", 3);
    HomeController& home = rig.home();
    home.selectAll();
    EXPECT_EQ(home.state().selectedNoteIds.size(), 3);
    EXPECT_TRUE(home.state().isSelectionMode());
    // "c" leaves the list behind the controller's back.
    TaskWaiter::wait(rig.notes.moveToTrash("c"));
    TaskWaiter::wait(home.loadNotes());
    // A reload keeps only those selected ids that are still listed, so a bulk action cannot reach
    // a note the user no longer sees.
    EXPECT_EQ(home.state().selectedNoteIds, (QSet<QString>{"a", "b"}));

    // "b" is trashed too but the list is not reloaded: a move skips it.
    TaskWaiter::wait(rig.notes.moveToTrash("b"));
    home.removeNoteFromState("b");
    // Both ids are passed, but only "a" is still listed. The skipped one does not make the move a
    // failure.
    EXPECT_TRUE(TaskWaiter::wait(home.moveNotesToProject({"a", "b"}, garden.id)));
    EXPECT_EQ(TaskWaiter::wait(rig.notes.getNoteById("a"))->projectId, garden.id);
    EXPECT_NE(TaskWaiter::wait(rig.notes.getNoteById("b"))->projectId, garden.id);
    EXPECT_TRUE(home.state().selectedNoteIds.isEmpty());
    // The moved note stays, because all notes also shows the notes of projects.
    EXPECT_EQ(rig.listedIds(), QStringList{"a"});

    // Moving to none sends the note to the inbox.
    EXPECT_TRUE(TaskWaiter::wait(home.moveNotesToProject({"a"}, std::nullopt)));
    EXPECT_FALSE(TaskWaiter::wait(rig.notes.getNoteById("a"))->projectId);
    // With no ids there is nothing to do, and that counts as success.
    EXPECT_TRUE(TaskWaiter::wait(home.moveNotesToProject({}, garden.id)));
}

TEST_F(HomeControllerTest, MergingJoinsTheSelectedListedNotesIntoOneAtTheTop) {
    rig.addNote("a", 10, QString("first"));
    rig.addNote("b", 5, QString("second"));
    rig.addNote("c", 1, QString("other"));
    HomeController& home = rig.home();
    home.startSelection("a");
    EXPECT_FALSE(TaskWaiter::wait(home.mergeSelectedNotes()));  // one note: nothing to merge
    // The selection is now "a" and "b", while "c" stays outside the merge.
    home.toggleSelection("b");
    const std::optional<VoiceNote> merged = TaskWaiter::wait(home.mergeSelectedNotes());
    ASSERT_TRUE(merged);
    // The older note's text comes first, with an empty line between the two.
    EXPECT_EQ(merged->transcript, QString("first\n\nsecond"));
    EXPECT_EQ(rig.listedIds(), (QStringList{merged->id, "c"}));
    EXPECT_TRUE(home.state().selectedNoteIds.isEmpty());
    // The merged notes are gone from the store and not merely in the trash, where getNoteById()
    // would still find them.
    EXPECT_FALSE(TaskWaiter::wait(rig.notes.getNoteById("a")));

    // None of the selected ids is listed any more: the merge service refuses, nothing changes.
    home.startSelection("gone-1");
    home.toggleSelection("gone-2");
    EXPECT_FALSE(TaskWaiter::wait(home.mergeSelectedNotes()));
    // After a failed merge the selection stays as it was.
    EXPECT_EQ(home.state().selectedNoteIds.size(), 2);
    EXPECT_TRUE(logged("[HomeController] Error merging notes: "));
}

TEST_F(HomeControllerTest, AReloadThatEndsLateCannotOverwriteANewerOne) {
    const ProjectModel garden = rig.addProject("Garden");
    for (int i = 0; i < 300; ++i) rig.addNote(QString("n%1").arg(i), i + 1);
    rig.addNote("g", 1, std::nullopt, garden.id);
    HomeController& home = rig.home();
    // The all-notes reload (300 rows) starts first, the garden reload (one row) second;
    // whichever ends last, the garden list is what shows.
    home.setProjectFilter(std::nullopt, std::nullopt, std::nullopt);
    // Called without waiting for the reload above, so two reloads are under way at the same time.
    home.setProjectFilter(garden.id, QString("Garden"), QString("🌱"));
    QSignalSpy loads(&home, &HomeController::notesLoaded);
    QTest::qWait(500);
    rig.waitForNotes();
    EXPECT_EQ(rig.listedIds(), QStringList{"g"});
    EXPECT_FALSE(home.state().isLoading);
    // Only the newest reload reports its end. The outdated one is dropped without a signal, so
    // listeners hear of one load.
    EXPECT_EQ(loads.size(), 1);
}

TEST_F(HomeControllerTest, LockedProjectsStayHiddenUntilTheVaultIsOpen) {
    const ProjectModel secret = rig.addProject("Secret", "🔒", true);
    // The note has to be stored while the vault is open and after its id is marked as locked, so
    // that its texts are encrypted. The vault is closed again before the controller starts.
    rig.vault.unlocked = true;
    rig.notes.markNoteAsLocked("s");
    rig.addNote("s", 1, QString("remember the code"), secret.id, [](VoiceNote& n) { n.title = QString("Bank PIN"); });
    rig.vault.unlocked = false;
    rig.addNote("open", 2);
    // Stored encrypted.
    EXPECT_TRUE(TaskWaiter::wait(rig.database.db().getNoteById("s"))->title->startsWith("QU_ENC:"));

    HomeController& home = rig.home();
    EXPECT_EQ(rig.listedIds(), QStringList{"open"});
    show(secret.id);
    // A locked project can be chosen while the vault is closed; the state says that it is locked,
    // and its list stays empty.
    EXPECT_TRUE(home.state().isCurrentProjectLocked());
    EXPECT_TRUE(rig.listedIds().isEmpty());

    rig.vault.unlocked = true;
    // Opening the vault does not reach the controller by itself. This call tells it, and the
    // reload brings the note with its title readable again.
    home.setVaultUnlocked(true);
    rig.waitForNotes();
    ASSERT_EQ(rig.listedIds(), QStringList{"s"});
    EXPECT_EQ(home.state().notes.at(0).title, QString("Bank PIN"));
    // Inside an open locked project one character already matches.
    home.toggleSearch();
    // The letter occurs in the title "Bank PIN" but not in the transcript, so the match comes from
    // the title. In other lists a single character finds nothing.
    home.setSearchQuery("k");
    QTest::qWait(HomeController::searchDebounceMs + 50);
    rig.waitForNotes();
    EXPECT_EQ(rig.listedIds(), QStringList{"s"});

    home.toggleSearch();
    rig.waitForNotes();
    // Closes the vault itself as well as the controller's view of it, and the reload takes the
    // note off the list.
    home.lockVault();
    rig.waitForNotes();
    EXPECT_FALSE(rig.vault.unlocked);
    EXPECT_TRUE(rig.listedIds().isEmpty());
}

TEST_F(HomeControllerTest, ViewPreferencesAreReadOnceAndStoredWhenFlipped) {
    TaskWaiter::wait(rig.settings.setCompactView(true));
    HomeController& home = rig.home();
    EXPECT_TRUE(home.state().isCompactView);
    EXPECT_FALSE(home.state().notesExpanded);
    home.toggleCompactView();
    home.toggleNotesExpanded();
    EXPECT_FALSE(home.state().isCompactView);
    // The state flips at once and the write follows on its own, so the store gets a moment before
    // it is read.
    QTest::qWait(50);
    EXPECT_FALSE(TaskWaiter::wait(rig.settings.getCompactView()));
    EXPECT_TRUE(TaskWaiter::wait(rig.settings.getNotesExpanded()));
    // A refresh does not read them again.
    TaskWaiter::wait(rig.settings.setCompactView(true));
    // The store says compact again, but the refresh keeps what the user last chose on the screen.
    TaskWaiter::wait(home.refresh());
    EXPECT_FALSE(home.state().isCompactView);
}

// What the home controller had published when it first said its first view was ready.
struct FirstView {
    // The defaults are the opposite of what the test expects, so a field that was not filled in
    // cannot pass.
    bool seen = false;
    int rows = 0;
    bool loading = true;
    bool compact = false;
    bool projects = false;
};

TEST_F(HomeControllerTest, TheFirstViewIsReadyWithItsRowsPreferencesAndProjectsAndStaysReady) {
    const ProjectModel garden = rig.addProject("Garden", "🌱");
    rig.addNote("inbox", 1, QString("milk"));
    rig.addNote("garden", 2, QString("seeds"), garden.id);
    TaskWaiter::wait(rig.settings.setCompactView(true));

    // The worker is held while the controller starts: a store that answers at once could end
    // the whole first load inside the constructor, before anything here listens.
    QSemaphore held;
    // The semaphore starts at zero, so this job blocks the database worker until release() is
    // called below.
    auto hold = rig.database.db().run([&held](const SqlConnection&) { held.acquire(); });
    HomeController home(rig.homeDependencies());
    // With the worker held, the first load cannot have ended, so a controller that claimed to be
    // ready here would be wrong.
    EXPECT_FALSE(home.isFirstViewReady());
    FirstView first;
    bool everUnready = false;
    QObject::connect(&home, &HomeController::stateChanged, &home, [&] {
        if (!home.isFirstViewReady()) {
            // Readiness may turn on once and must not turn off again; an unready state after the
            // first ready one is remembered.
            if (first.seen) everUnready = true;
            return;
        }
        if (first.seen) return;
        // Only the first ready state is recorded. Later ones could fill in what was missing at the
        // moment the screen appeared.
        first = {true, home.noteCount(), home.isLoading(), home.isCompactView(),
                 home.state().projectsMap.contains(garden.id)};
    });
    QSignalSpy done(&home, &HomeController::initialLoadFinished);
    held.release();
    TaskWaiter::wait(std::move(hold));
    // The load can end while the hold is awaited, and wait() would then look for a second signal
    // that does not come.
    if (done.isEmpty()) { ASSERT_TRUE(done.wait(5000)); }
    ASSERT_TRUE(first.seen);
    EXPECT_EQ(first.rows, 2);
    EXPECT_FALSE(first.loading);
    EXPECT_TRUE(first.compact);
    EXPECT_TRUE(first.projects);
    // Without this line in the log, the view became ready by its data and not because the deadline
    // ran out.
    EXPECT_FALSE(logged("[HomeController] first view not in"));

    // A later reload shows its loading state; the first view does not turn back.
    QSignalSpy loaded(&home, &HomeController::notesLoaded);
    home.setProjectFilter(garden.id, QString("Garden"), std::nullopt);
    // A store that answers at once can end the reload inside the call.
    if (loaded.isEmpty()) { ASSERT_TRUE(loaded.wait(5000)); }
    EXPECT_FALSE(everUnready);
    EXPECT_TRUE(home.isFirstViewReady());
}

TEST_F(HomeControllerTest, AStalledStoreLetsTheScreenShowItsLoadingStateAfterTheDeadline) {
    rig.addNote("inbox", 1, QString("milk"));
    // The worker runs one job at a time: this one holds back every read behind it.
    QSemaphore held;
    auto stall = rig.database.db().run([&held](const SqlConnection&) { held.acquire(); });
    HomeController home(rig.homeDependencies());
    // Wakes the loop below at each change of state. The 50 ms limit lets it look again even when
    // nothing changes, and 5 s end it if the deadline does not work.
    QSignalSpy changed(&home, &HomeController::stateChanged);
    QElapsedTimer clock;
    clock.start();
    while (!home.isFirstViewReady() && clock.elapsed() < 5000) changed.wait(50);
    EXPECT_TRUE(home.isFirstViewReady());
    // The clock starts after the controller's own timer, so it may show a little less than the
    // deadline; 50 ms are allowed for that.
    EXPECT_GE(clock.elapsed(), HomeController::firstViewDeadlineMs - 50);
    // Ready does not mean loaded: the screen is shown, still in its loading state.
    EXPECT_TRUE(home.isLoading());
    EXPECT_TRUE(logged("[HomeController] first view not in after 250 ms"));

    QSignalSpy done(&home, &HomeController::initialLoadFinished);
    held.release();
    TaskWaiter::wait(std::move(stall));
    if (done.isEmpty()) { ASSERT_TRUE(done.wait(5000)); }
    // The late rows still arrive once the store answers, and the view stays ready.
    EXPECT_EQ(home.noteCount(), 1);
    EXPECT_TRUE(home.isFirstViewReady());
}

TEST(HomeStateTest, CopyWithKeepsAbsentFieldsAndClearsTheProjectFilterAsAWhole) {
    HomeState state;
    state.currentProjectId = QString("p");
    state.currentProjectName = QString("Garden");
    state.currentProjectIcon = QString("🌱");
    const HomeState same = state.copyWith({.searchQuery = QString("milk")});
    EXPECT_EQ(same.currentProjectName, QString("Garden"));
    EXPECT_EQ(same.searchQuery, "milk");
    // A new state starts out as loading, and the copy keeps that because the field was not named.
    EXPECT_TRUE(same.isLoading);
    // Clearing wins over a project id given in the same call, and it takes name and icon along, so
    // no part of the old filter is left behind.
    const HomeState cleared = same.copyWith({.currentProjectId = QString("other"), .clearProjectFilter = true});
    EXPECT_FALSE(cleared.currentProjectId);
    EXPECT_FALSE(cleared.currentProjectName);
    EXPECT_FALSE(cleared.currentProjectIcon);
    EXPECT_EQ(cleared.searchQuery, "milk");

    ProjectModel locked;
    locked.id = "p";
    locked.isLocked = true;
    state.projectsMap.insert("p", locked);
    EXPECT_TRUE(state.isCurrentProjectLocked());
    state.currentProjectId = QString("__trash__");
    // The lock is looked up in the map by the current id. The trash is not in it and so counts as
    // open, although "p" is still locked.
    EXPECT_FALSE(state.isCurrentProjectLocked());
}

}  // namespace
}  // namespace quillora::test
