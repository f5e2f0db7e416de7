/*
 * Covers the ordering, editing and deletion of writing styles, and the bookkeeping of
 * conversations and their turns. The style tests seed the built-in styles, change the list through
 * the repository and compare what the picker returns, some of them seeding again to imitate later
 * starts. The conversation test moves the database's clock between writes, so that it can tell
 * which rows were touched.
 */
#include <gtest/gtest.h>

#include "core/database/daos/conversations_dao.h"
#include "core/notes/repositories/writing_style_repository.h"
#include "support/test_database.h"

namespace quillora::test {
namespace {

TEST(WritingStyleRepository, UserStylesGoToTheEndAndBuiltInsStay) {
    TestDatabase t;
    awaitTask(t.db().initBuiltInWritingStyles());
    WritingStyleRepository repo(t.db());
    const WritingStyle first = awaitTask(repo.createCustomStyle("Zeta", "Prompt", "x"));
    const WritingStyle second = awaitTask(repo.createCustomStyle("Alpha", "Prompt", "y", QString("ctx")));
    // The number does not come from counting: seeding makes 29 built-in styles, yet the first user
    // style gets 52, just above the range that ends at 51.
    EXPECT_EQ(first.sortOrder, 52);
    EXPECT_EQ(second.sortOrder, 53);
    EXPECT_EQ(first.type, "custom");
    EXPECT_FALSE(first.isBuiltIn);
    EXPECT_EQ(awaitTask(repo.getStylesForPicker()).last().id, second.id);

    // Both user styles now share 53, and the name breaks the tie: Alpha comes before Zeta although
    // Zeta was created first.
    t.execute("UPDATE writing_styles SET sort_order = 53 WHERE id = ?", {first.id});
    const auto picker = awaitTask(repo.getStylesForPicker());
    EXPECT_EQ(picker[picker.size() - 2].name, "Alpha");

    // This edit names no context, which keeps the stored "ctx". The second edit ends in true, and
    // that flag is what empties the context.
    WritingStyleEdit keep{"Alpha 2", "P2", "z"};
    awaitTask(repo.updateStyle(second.id, keep));
    WritingStyleEdit clear{"Alpha 3", "P3", "z", QString("given"), std::nullopt, true};
    const auto contextOf = [&] {
        for (const auto& s : awaitTask(repo.getStylesForPicker()))
            if (s.id == second.id) return s.contextText;
        // A marker text keeps a style that is not in the list apart from one whose context is
        // null.
        return std::optional<QString>(QString("<missing>"));
    };
    EXPECT_EQ(contextOf(), QString("ctx"));
    awaitTask(repo.updateStyle(second.id, clear));
    EXPECT_EQ(contextOf(), std::nullopt);

    // Deleting a built-in style or an unknown id changes nothing and does not throw. From 29
    // seeded and 2 user styles only the first user style goes, which leaves 30.
    awaitTask(repo.deleteStyle("builtin-noir"));
    awaitTask(repo.deleteStyle(first.id));
    awaitTask(repo.deleteStyle("missing"));
    EXPECT_EQ(awaitTask(repo.getStylesForPicker()).size(), 30);
}

QStringList pickerIds(WritingStyleRepository& repo) {
    QStringList ids;
    for (const WritingStyle& style : awaitTask(repo.getStylesForPicker())) ids << style.id;
    return ids;
}

// Joining the ids makes a failed comparison print both orders in full.
std::string listed(const QStringList& ids) { return ids.join(QStringLiteral(", ")).toStdString(); }

// The settings list: built-in styles first, the user's after them, each group moved on its own.
TEST(WritingStyleRepository, AMovedOrderOutlivesTheNextStartsAndKeepsUserStylesLast) {
    struct Case {
        const char* name;
        int from;  // index in the list, counted from the end when negative
        int to;
    };
    // With two user styles added the list has 31 entries, so -1 and -2 stand for places 30 and 29.
    // The built-in styles fill 0 to 28; moving 3 to 28 shifts those between up by one and stays
    // inside their group.
    for (const Case& c : {Case{"user style up", -1, -2}, Case{"built-in style up", 1, 0},
                          Case{"built-in style down to the last built-in place", 3, 28}}) {
        SCOPED_TRACE(c.name);
        TestDatabase t;
        awaitTask(t.db().initBuiltInWritingStyles());
        WritingStyleRepository repo(t.db());
        const QStringList seeded = pickerIds(repo);
        // The place 28 in the cases holds only for 29 built-in styles, so a changed seed must stop
        // the test here.
        ASSERT_EQ(seeded.size(), 29);
        awaitTask(repo.createCustomStyle("Alpha", "Prompt", "a"));
        awaitTask(repo.createCustomStyle("Beta", "Prompt", "b"));
        QStringList moved = pickerIds(repo);
        const auto at = [&moved](int i) { return i < 0 ? int(moved.size()) + i : i; };
        moved.move(at(c.from), at(c.to));
        awaitTask(repo.reorderStyles(moved));
        EXPECT_EQ(listed(pickerIds(repo)), listed(moved));

        // Two more starts, then a new style: it goes after the moved ones.
        awaitTask(t.db().initBuiltInWritingStyles());
        awaitTask(t.db().initBuiltInWritingStyles());
        const WritingStyle gamma = awaitTask(repo.createCustomStyle("Gamma", "Prompt", "c"));
        moved << gamma.id;
        EXPECT_EQ(listed(pickerIds(repo)), listed(moved));
    }
}

TEST(WritingStyleRepository, MovingOnlyUserStylesLeavesTheBuiltInsToTheSeeding) {
    TestDatabase t;
    awaitTask(t.db().initBuiltInWritingStyles());
    WritingStyleRepository repo(t.db());
    awaitTask(repo.createCustomStyle("Alpha", "Prompt", "a"));
    awaitTask(repo.createCustomStyle("Beta", "Prompt", "b"));
    QStringList moved = pickerIds(repo);
    moved.swapItemsAt(moved.size() - 1, moved.size() - 2);
    awaitTask(repo.reorderStyles(moved));
    // The built-in styles kept their order, so the move stores no setting, and the next seeding is
    // free to restore them.
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM app_settings")), 0);

    // A built-in order that differs from the seeded one is put back while no built-in was moved.
    t.execute("UPDATE writing_styles SET sort_order = 99 WHERE id = 'builtin-noir'");
    awaitTask(t.db().initBuiltInWritingStyles());
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM writing_styles WHERE is_built_in = 1 AND sort_order > 51")),
              0);
    // Comparing the whole list shows that seeding restored the built-in style and still left the
    // swapped user styles alone.
    EXPECT_EQ(listed(pickerIds(repo)), listed(moved));
}

TEST(ConversationsDao, TurnsCountsAndDeletion) {
    TestDatabase t;
    ConversationsDao& dao = t.db().conversationsDao();
    ConversationsCompanion older = ConversationsCompanion::insert("old", "sk", "en");
    older.createdAt = t.now().addSecs(-100);
    older.updatedAt = t.now().addSecs(-100);
    awaitTask(dao.createConversation(older));
    awaitTask(dao.createConversation(ConversationsCompanion::insert("new", "de", "en")));

    // The clock moves on so that the time written by addTurn differs from the one at creation.
    t.advance(30);
    ConversationTurnsCompanion turn = ConversationTurnsCompanion::insert("t1", "old", "a");
    turn.originalText = QString("Ahoj");
    turn.translatedText = QString("Hello");
    awaitTask(dao.addTurn(turn));
    awaitTask(dao.addTurn(ConversationTurnsCompanion::insert("t2", "old", "b")));

    const auto listed = awaitTask(dao.getConversationsWithCounts());
    ASSERT_EQ(listed.size(), 2);
    // Adding turns has just set the update time of "old" to now, yet "new" comes first: the list
    // does not follow the latest activity. A conversation without turns is still listed, with
    // count 0.
    EXPECT_EQ(listed[0].conversation.id, "new");
    EXPECT_EQ(listed[0].turnCount, 0);
    EXPECT_EQ(listed[1].turnCount, 2);
    EXPECT_EQ(listed[1].conversation.updatedAt, t.now());
    EXPECT_EQ(awaitTask(dao.getTurns("old")).size(), 2);
    EXPECT_FALSE(awaitTask(dao.getConversationById("new"))->title);

    // A turn whose insert fails leaves its conversation untouched.
    t.advance(30);
    // The id t1 is taken by a turn of "old", and turn ids are unique across conversations. The
    // insert and the new update time must succeed or fail together.
    EXPECT_THROW(awaitTask(dao.addTurn(ConversationTurnsCompanion::insert("t1", "new", "a"))), DatabaseException);
    EXPECT_NE(awaitTask(dao.getConversationById("new"))->updatedAt, t.now());

    // The turns go with their conversation, and an unknown id is ignored.
    awaitTask(dao.deleteConversation("old"));
    awaitTask(dao.deleteConversation("missing"));
    EXPECT_TRUE(awaitTask(dao.getTurns("old")).isEmpty());
    EXPECT_EQ(awaitTask(dao.getAllConversations()).size(), 1);
}

}  // namespace
}  // namespace quillora::test
