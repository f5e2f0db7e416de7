// The clean-ups' queries over a real database file.
#include <gtest/gtest.h>

#include "core/services/cleanup/database_cleanup_store.h"
#include "fakes/fake_vault_service.h"
#include "core/services/notes/notes_repository.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// One story told in order: two notes are saved in the scratchpad, then each leaves it by a
// different way. Later counts depend on the earlier steps.
TEST(DatabaseCleanupStore, ReadsMovesAndDeletesNotesOfTheStore) {
    TestDatabase database;
    // Creates the scratchpad project, which the notes are filed under and projectExists has to
    // find.
    TaskWaiter::wait(database.db().initSystemProjects());
    FakeVaultService vault;
    NotesRepository notes(database.db(), vault);
    const auto add = [&](const QString& id, bool pinned) {
        VoiceNote n;
        n.id = id;
        n.audioPath = QStringLiteral("/tmp/") + id + QStringLiteral(".m4a");
        n.isPinned = pinned;
        n.projectId = QStringLiteral("system-scratchpad-project");
        // Taken from the database's clock rather than the system's, so the exact comparison below
        // holds.
        n.createdAt = database.now().addSecs(-3600);
        TaskWaiter::wait(notes.saveNote(n));
    };
    add(QStringLiteral("a"), false);
    add(QStringLiteral("b"), true);
    DatabaseCleanupStore store(database.db());

    EXPECT_TRUE(TaskWaiter::wait(store.projectExists(QStringLiteral("system-scratchpad-project"))));
    EXPECT_FALSE(TaskWaiter::wait(store.projectExists(QStringLiteral("nope"))));
    const QList<CleanupNote> quick = TaskWaiter::wait(store.getNotesByProject(QStringLiteral("system-scratchpad-project")));
    ASSERT_EQ(quick.size(), 2);
    // Checked by id, as nothing here fixes the order in which the rows come back.
    for (const CleanupNote& n : quick) {
        EXPECT_EQ(n.isPinned, n.id == QStringLiteral("b"));
        EXPECT_EQ(n.audioPath, QStringLiteral("/tmp/") + n.id + QStringLiteral(".m4a"));
        EXPECT_EQ(n.createdAt, database.now().addSecs(-3600));
    }

    // Only "a" moves, so one note must be left in the scratchpad and one found in the Trash.
    TaskWaiter::wait(store.moveNoteToTrash(QStringLiteral("a")));
    const QList<CleanupNote> trashed = TaskWaiter::wait(store.getTrashedNotes());
    ASSERT_EQ(trashed.size(), 1);
    EXPECT_EQ(trashed[0].id, QStringLiteral("a"));
    EXPECT_TRUE(trashed[0].trashedAt.has_value());
    EXPECT_EQ(TaskWaiter::wait(store.getNotesByProject(QStringLiteral("system-scratchpad-project"))).size(), 1);

    // "b" goes through the Trash and is deleted singly, which leaves only "a" for emptyTrash and
    // explains its count of 1.
    TaskWaiter::wait(store.moveNoteToTrash(QStringLiteral("b")));
    TaskWaiter::wait(store.permanentlyDeleteNote(QStringLiteral("b")));
    EXPECT_EQ(TaskWaiter::wait(store.emptyTrash()), 1);
    EXPECT_TRUE(TaskWaiter::wait(store.getTrashedNotes()).isEmpty());
    // Both ways of deleting must leave a tombstone: one for "b", deleted by id, and one for "a",
    // swept out with the Trash.
    EXPECT_EQ(fromSql<qint64>(database.scalar("SELECT COUNT(*) FROM sync_tombstones WHERE entity_type = 'note'")), 2);
}

}  // namespace
