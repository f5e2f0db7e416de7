// One note's page state: its load, every change it writes to the store, and what it
// does when there is no note or the store fails.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "features/note_detail/screens/note_detail_fixture.h"
#include "l10n/l10n_delegate.h"

namespace quillora::test {

namespace {

// Adds two readers that go to the repositories directly, so a test can compare the store with the
// state the controller shows.
class NoteDetailControllerTest : public NoteDetailFixture {
protected:
    std::optional<VoiceNote> stored(const QString& id) { return run(notes.getNoteById(id)); }
    // Not sorted, so the tests look for single names instead of comparing whole lists.
    QStringList tagNamesOf(const QString& noteId) {
        QStringList names;
        for (const TagModel& tag : run(tags.getTagsForNote(noteId))) names << tag.name;
        return names;
    }
};

// A second note with its own tag separates the two tag lists: the page's tags are alpha and beta,
// while all tags also include gamma, giving 2 and 3.
TEST_F(NoteDetailControllerTest, LoadsTheNoteWithItsProjectTagsTaskAndDisplaySetting) {
    const ProjectModel project = run(projects.createProject("Work", "FF0000", "💼"));
    saveNote("n", {.title = QString("Standup"), .transcript = QString("we met"), .projectId = project.id});
    run(tags.addTagsByNames("n", {"alpha", "beta"}));
    saveNote("other");
    run(tags.addTagsByNames("other", {"gamma"}));
    const Task task = run(tasks.createTask("n", "Send notes"));
    run(settings.setSummaryFirst(true));

    auto controller = loadedController("n");
    const NoteDetailState& s = controller->state();
    EXPECT_FALSE(s.isLoading);
    EXPECT_FALSE(s.error.has_value());
    // Stops the test when one of the three is absent, since the lines below dereference them.
    ASSERT_TRUE(s.note && s.project && s.task);
    EXPECT_EQ(s.note->title, QString("Standup"));
    EXPECT_EQ(s.project->name, "Work");
    EXPECT_EQ(s.task->id, task.id);
    EXPECT_EQ(s.tags.size(), 2);
    EXPECT_EQ(s.allTags.size(), 3);
    EXPECT_TRUE(s.summaryFirst);
}

// A failed load still has to end: loading is switched off, the error is set, and later calls
// answer false or an empty list instead of touching a note that isn't there.
TEST_F(NoteDetailControllerTest, AnUnknownNoteEndsTheLoadWithTheErrorAndEveryMutationRefuses) {
    saveNote("real", {.title = QString("Kept")});
    auto controller = loadedController("missing");
    EXPECT_FALSE(controller->state().isLoading);
    EXPECT_FALSE(controller->state().note.has_value());
    EXPECT_EQ(controller->state().error, QString("Note not found"));

    EXPECT_FALSE(run(controller->saveTitle("New")));
    EXPECT_FALSE(run(controller->togglePin()));
    EXPECT_FALSE(run(controller->moveToTrash()));
    EXPECT_FALSE(run(controller->completeTask()));
    EXPECT_TRUE(run(controller->addTagsByNames({"x"})).isEmpty());
    run(controller->reloadTags());
    run(controller->reloadTask());
    EXPECT_TRUE(controller->state().tags.isEmpty());
    // Adding "x" must be refused before the tag is created, or a tag linked to no note would
    // remain.
    EXPECT_EQ(std::get<long long>(t.scalar("SELECT COUNT(*) FROM tags")), 0);
}

// The controller is made by hand here, because its texts have to be set before the load has ended.
TEST_F(NoteDetailControllerTest, AnUnknownNoteIsToldInTheLanguageAskedWhenTheLoadEnds) {
    NoteDetailController controller("missing", services());
    QString language = "en";
    // The callback captures the variable by reference, so it gives whatever language is current
    // when it is called. Reading it too early would give the English text.
    controller.setTexts([&language] { return lookupL10n(language); });
    // The language is asked when the load ends, not when the controller is made.
    language = "sk";
    QSignalSpy finished(&controller, &NoteDetailController::loadFinished);
    // Runs the event loop until the signal arrives, and fails after five seconds without it.
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(controller.state().error, QString("Poznámka nenájdená"));
}

// The steps share one note and one controller and run in the listed order, so several build on the
// one before: archiving is undone by the second toggle, and the project is set before it is
// cleared.
TEST_F(NoteDetailControllerTest, EachMutationWritesTheStoreAndTheState) {
    const ProjectModel target = run(projects.createProject("Home", "00FF00", "🏠"));
    saveNote("n", {.title = QString("Old"), .transcript = QString("text"), .summary = QString("sum")});
    auto c = loadedController("n");

    struct Step {
        const char* name;
        std::function<bool()> act;
        // Gets the row read back from the store and the controller's state, so a change that
        // reached only one of the two is caught.
        std::function<void(const VoiceNote& stored, const NoteDetailState& state)> check;
    };
    const std::vector<Step> steps = {
        {"saveTitle trims", [&] { return run(c->saveTitle("  New title  ")); },
         [](const VoiceNote& n, const NoteDetailState& s) {
             EXPECT_EQ(n.title, QString("New title"));
             EXPECT_EQ(s.note->title, QString("New title"));
         }},
        {"saveTranscript", [&] { return run(c->saveTranscript(" edited \n")); },
         [](const VoiceNote& n, const NoteDetailState& s) {
             EXPECT_EQ(n.transcript, QString("edited"));
             EXPECT_EQ(s.note->transcript, QString("edited"));
         }},
        {"saveSummary stores an empty summary", [&] { return run(c->saveSummary("   ")); },
         [](const VoiceNote& n, const NoteDetailState& s) {
             // The fallback "absent" tells a missing summary from an empty one. Three blanks are
             // trimmed to an empty text and saved as that, whereas a blank title is refused.
             EXPECT_EQ(n.summary.value_or("absent"), QString());
             EXPECT_EQ(s.note->summary, QString());
         }},
        {"setKeepAudioForever", [&] { return run(c->setKeepAudioForever(true)); },
         [](const VoiceNote& n, const NoteDetailState& s) {
             EXPECT_TRUE(n.keepAudioForever);
             EXPECT_TRUE(s.note->keepAudioForever);
         }},
        {"togglePin", [&] { return run(c->togglePin()); },
         [](const VoiceNote& n, const NoteDetailState& s) {
             EXPECT_TRUE(n.isPinned);
             EXPECT_TRUE(s.note->isPinned);
         }},
        {"toggleArchive", [&] { return run(c->toggleArchive()); },
         [](const VoiceNote& n, const NoteDetailState& s) {
             EXPECT_TRUE(n.isArchived);
             EXPECT_TRUE(s.note->isArchived);
         }},
        {"toggleArchive again", [&] { return run(c->toggleArchive()); },
         [](const VoiceNote& n, const NoteDetailState& s) {
             EXPECT_FALSE(n.isArchived);
             EXPECT_FALSE(s.note->isArchived);
         }},
        {"moveToProject with an id", [&] { return run(c->moveToProject(target.id)); },
         [&](const VoiceNote& n, const NoteDetailState& s) {
             EXPECT_EQ(n.projectId, target.id);
             // Inside a lambda this leaves only the check, which is enough to protect the next
             // line.
             ASSERT_TRUE(s.project.has_value());
             EXPECT_EQ(s.project->id, target.id);
         }},
        {"moveToProject with none", [&] { return run(c->moveToProject(std::nullopt)); },
         [](const VoiceNote& n, const NoteDetailState& s) {
             EXPECT_FALSE(n.projectId.has_value());
             EXPECT_FALSE(s.note->projectId.has_value());
             EXPECT_FALSE(s.project.has_value());
         }},
        {"moveToTrash leaves the state", [&] { return run(c->moveToTrash()); },
         [](const VoiceNote& n, const NoteDetailState& s) {
             EXPECT_TRUE(n.trashedAt.has_value());
             // The row is marked as trashed, but the note in the state is left as it was. Code
             // that needs to know must not rely on the state here.
             EXPECT_FALSE(s.note->trashedAt.has_value());
         }},
        {"restoreFromTrash", [&] { return run(c->restoreFromTrash()); },
         [](const VoiceNote& n, const NoteDetailState&) { EXPECT_FALSE(n.trashedAt.has_value()); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Ends the test at the first refused step, as the later ones would start from the wrong
        // state.
        ASSERT_TRUE(step.act());
        const auto note = stored("n");
        ASSERT_TRUE(note.has_value());
        step.check(*note, c->state());
    }

    // Kept out of the list, because the loop expects the note to be in the store after each step.
    EXPECT_TRUE(run(c->permanentlyDelete()));
    EXPECT_FALSE(stored("n").has_value());
}

// Texts are compared after trimming, so "  Same " equals "Same" and "body\n" equals "body". A
// refusal answers false and leaves the editing flags on.
TEST_F(NoteDetailControllerTest, UnchangedOrBlankTextsAreRefusedWithoutAWrite) {
    saveNote("n", {.title = QString("Same"), .transcript = QString("body"), .summary = QString("short")});
    auto c = loadedController("n");
    c->setEditing(true);
    c->setEditingSummary(true);
    const qint64 updatedBefore = std::get<long long>(t.scalar("SELECT updated_at FROM notes WHERE id = 'n'"));
    // Moves the test clock on, so that a write stamped with it would differ from the time noted
    // above.
    t.advance(60);

    const std::vector<std::pair<const char*, std::function<bool()>>> refusals = {
        {"blank title", [&] { return run(c->saveTitle("   ")); }},
        {"same title with blanks", [&] { return run(c->saveTitle("  Same ")); }},
        {"same transcript", [&] { return run(c->saveTranscript("body\n")); }},
        {"same summary", [&] { return run(c->saveSummary("short")); }},
    };
    for (const auto& [name, act] : refusals) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(act());
    }
    EXPECT_TRUE(c->state().isEditing);
    EXPECT_TRUE(c->state().isEditingSummary);
    EXPECT_EQ(std::get<long long>(t.scalar("SELECT updated_at FROM notes WHERE id = 'n'")), updatedBefore);

    EXPECT_TRUE(run(c->saveSummary("longer")));
    // Only a save that goes through closes the editor; the refused one above left it open.
    EXPECT_FALSE(c->state().isEditingSummary);
}

// "Alpha" differs from the stored "alpha" only in case and must not become a second link.
TEST_F(NoteDetailControllerTest, TagsAreRemovedByIdAndAddedByName) {
    saveNote("n", {.transcript = QString("x")});
    const QList<TagModel> linked = run(tags.addTagsByNames("n", {"alpha", "beta"}));
    auto c = loadedController("n");

    const QList<TagModel> added = run(c->addTagsByNames({"gamma", "Alpha"}));
    // "Alpha" is the existing tag; the repository links it once.
    EXPECT_GE(added.size(), 1);
    EXPECT_TRUE(tagNamesOf("n").contains("gamma"));

    // The state may list a tag twice (added again by name); one removal drops both.
    const TagModel alpha = linked.first();
    EXPECT_TRUE(run(c->removeTag(alpha)));
    // Goes through the whole list, as stopping at the first match would miss a second entry of the
    // same tag.
    for (const TagModel& tag : c->state().tags) EXPECT_NE(tag.id, alpha.id);
    EXPECT_FALSE(tagNamesOf("n").contains("alpha"));
    // The neighbouring tag stays, so removal works by id and doesn't clear the note's links.
    EXPECT_TRUE(tagNamesOf("n").contains("beta"));
}

// Follows one task through its changes. After each of them the state is checked, and completion
// and deletion are also read directly from the database.
TEST_F(NoteDetailControllerTest, TheTaskIsCompletedReopenedAndDeleted) {
    saveNote("n", {.transcript = QString("x")});
    const Task task = run(tasks.createTask("n", "Call Anna"));
    auto c = loadedController("n");

    ASSERT_TRUE(run(c->completeTask()));
    EXPECT_TRUE(c->state().task->isCompleted);
    EXPECT_TRUE(run(t.db().getTaskById(task.id))->isCompleted);
    ASSERT_TRUE(run(c->uncompleteTask()));
    EXPECT_FALSE(c->state().task->isCompleted);

    ASSERT_TRUE(run(c->deleteTask()));
    EXPECT_FALSE(c->state().task.has_value());
    EXPECT_FALSE(run(t.db().getTaskById(task.id)).has_value());
    // With the task gone there is nothing to complete, so the call answers false even though the
    // note still exists.
    EXPECT_FALSE(run(c->completeTask()));
}

// The task is deleted through the repository, behind the controller's back. Reloading has to
// accept that nothing was found and clear the task, not keep the old one.
TEST_F(NoteDetailControllerTest, AReloadDropsATaskDeletedElsewhere) {
    saveNote("n", {.transcript = QString("x")});
    const Task task = run(tasks.createTask("n", "Gone soon"));
    auto c = loadedController("n");
    ASSERT_TRUE(c->state().task.has_value());
    run(tasks.deleteTask(task.id));
    run(c->reloadTask());
    EXPECT_FALSE(c->state().task.has_value());
}

TEST_F(NoteDetailControllerTest, AFailingStoreAnswersFalseAndLeavesTheState) {
    const ProjectModel target = run(projects.createProject("Home", "00FF00", "🏠"));
    saveNote("n", {.title = QString("Keep"), .transcript = QString("x")});
    auto c = loadedController("n");
    // Set only after the note is saved and loaded, so the failures meet the mutations alone.
    failWrites("notes", "UPDATE");
    failWrites("notes", "DELETE");

    EXPECT_FALSE(run(c->saveTitle("Other")));
    EXPECT_FALSE(run(c->togglePin()));
    // The project exists, so the refusal comes from the store and not from an unknown id.
    EXPECT_FALSE(run(c->moveToProject(target.id)));
    EXPECT_FALSE(run(c->moveToTrash()));
    EXPECT_FALSE(run(c->permanentlyDelete()));
    // Nothing may be shown that was not saved: title, pin and project keep the values from the
    // load.
    const NoteDetailState& s = c->state();
    EXPECT_EQ(s.note->title, QString("Keep"));
    EXPECT_FALSE(s.note->isPinned);
    EXPECT_FALSE(s.note->projectId.has_value());
    EXPECT_FALSE(s.project.has_value());
    const auto note = stored("n");
    ASSERT_TRUE(note.has_value());
    EXPECT_FALSE(note->trashedAt.has_value());
}

// A save that put back the state it saw at its start would erase a flag set in the meantime. The
// result has to be applied to the state as it is when the write ends.
TEST_F(NoteDetailControllerTest, ChangesLandOnTheNewestStateSoPageFlagsSurvive) {
    saveNote("n", {.title = QString("A"), .transcript = QString("x")});
    auto c = loadedController("n");
    // Held without waiting, which leaves room to change the state before the save is waited for.
    auto saving = c->saveTitle("B");
    // Set while the write is under way.
    c->setSummarizing(true);
    // The task can only be moved, so ownership is handed to the waiting helper.
    EXPECT_TRUE(run(std::move(saving)));
    EXPECT_TRUE(c->state().isSummarizing);
    EXPECT_EQ(c->state().note->title, QString("B"));
}

// The same stored note is loaded twice, with the vault closed and then open. Closed, the texts
// appear as stored; open, "QU_ENC:terces" becomes "secret" and "QU_ENC:ydob" becomes "body".
TEST_F(NoteDetailControllerTest, ANoteOfALockedProjectIsShownDecryptedWhileTheVaultIsOpen) {
    saveNote("n", {.title = QString("QU_ENC:terces"), .transcript = QString("QU_ENC:ydob")});
    {
        // Lives only within this block, so the check after unlocking uses a new load and not a
        // state left from before.
        auto locked = loadedController("n");
        EXPECT_EQ(locked->state().note->title, QString("QU_ENC:terces"));
    }
    vault.unlocked = true;
    auto c = loadedController("n");
    EXPECT_EQ(c->state().note->title, QString("secret"));
    EXPECT_EQ(c->state().note->transcript, QString("body"));
}

// Tells the two ways of changing the status apart: a new progress starts the elapsed count again,
// while a new label keeps it running.
TEST_F(NoteDetailControllerTest, TheElapsedCountAndProcessingResetFollowTheTable) {
    saveNote("n");
    auto c = loadedController("n");
    c->setTranscribing(true);
    c->setTranscribeProgress("Transcribing...");
    c->incrementTranscribeElapsed();
    c->incrementTranscribeElapsed();
    c->setTranscribeLabel("Summarizing...");
    // Two increments and then a label give 2, so the label changed the words without touching the
    // count.
    EXPECT_EQ(c->state().transcribeElapsed.count(), 2);
    EXPECT_EQ(c->state().transcribeStatus, "Summarizing...");
    c->setTranscribeProgress("Generating tags...");
    EXPECT_EQ(c->state().transcribeElapsed.count(), 0);
    c->setSummarizing(true);
    c->setGeneratingTags(true);
    // Switched on to show what the reset leaves alone: it ends transcribing, summarizing and tag
    // generation and empties the status, but a rewrite stays marked as running.
    c->setRewriting(true);
    c->resetProcessingState();
    const NoteDetailState& s = c->state();
    EXPECT_FALSE(s.isTranscribing || s.isSummarizing || s.isGeneratingTags);
    EXPECT_TRUE(s.isRewriting);
    EXPECT_TRUE(s.transcribeStatus.isEmpty());
}

}  // namespace

}  // namespace quillora::test
