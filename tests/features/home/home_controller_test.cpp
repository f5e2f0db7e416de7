// The placeholder home screen's list: active notes, re-read when the queue reports.
#include <QAbstractItemModel>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "fakes/fake_vault_service.h"
#include "features/home/home_controller.h"
#include "features/notes/services/notes_repository.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

using namespace quillora;
using namespace quillora::test;

namespace {

TEST(HomeController, ListsActiveNotesWithTitleAndTranscript) {
    TestDatabase database;
    FakeVaultService vault;
    NotesRepository notes(database.db(), vault);
    VoiceNote titled;
    titled.id = QStringLiteral("t");
    titled.title = QStringLiteral("Groceries");
    titled.transcript = QStringLiteral("milk and bread");
    titled.createdAt = database.now();
    TaskWaiter::wait(notes.saveNote(titled));
    VoiceNote untitled;
    untitled.id = QStringLiteral("u");
    // One minute older than the titled note, which puts it in the second row.
    untitled.createdAt = database.now().addSecs(-60);
    TaskWaiter::wait(notes.saveNote(untitled));
    // A copy of the untitled note that differs in id and archive flag, so the flag alone can
    // explain its absence from the list.
    VoiceNote archived = untitled;
    archived.id = QStringLiteral("a");
    archived.isArchived = true;
    TaskWaiter::wait(notes.saveNote(archived));

    HomeController home(notes, nullptr);
    EXPECT_FALSE(home.loaded());
    // Nothing is listed until this first read has ended; loaded() tells a list not yet read from
    // an empty one.
    TaskWaiter::wait(home.reload());
    ASSERT_TRUE(home.loaded());
    const QVariantList rows = home.notes();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap().value("title").toString(), QStringLiteral("Groceries"));
    EXPECT_EQ(rows[0].toMap().value("transcript").toString(), QStringLiteral("milk and bread"));
    // A note without a title is listed under its displayTitle(), and a missing transcript comes
    // out as an empty string, so the view gets text in both cases.
    EXPECT_EQ(rows[1].toMap().value("title").toString(), untitled.displayTitle());
    EXPECT_EQ(rows[1].toMap().value("transcript").toString(), QString());
}

}  // namespace
