/*
 * Checks what the two seeding calls leave in the projects and writing_styles tables: on a new
 * database, on a second run, and after rows have been edited in between. The seed helper runs both
 * calls in turn, and projects and styles read the tables back in sort order for comparison. The
 * edits are made with plain SQL, so they can set columns such as is_system and updated_at
 * directly.
 */
#include <gtest/gtest.h>

#include "core/database/built_in_writing_styles.h"
#include "support/test_database.h"

namespace quillora::test {
namespace {

// The sort order puts calls (999997) before scratchpad (999998) and trash (999999), which the
// tests rely on when they use positions.
QList<Project> projects(TestDatabase& t) {
    return t.sync([](const SqlConnection& c) { return c.select(AppDatabase::projects(), "SELECT * FROM projects ORDER BY sort_order"); });
}

// The condition is pasted into the SQL text, so it must be a complete expression; the default "1"
// matches every row.
QList<WritingStyle> styles(TestDatabase& t, const QString& where = "1") {
    return t.sync([where](const SqlConnection& c) {
        return c.select(AppDatabase::writingStyles(), "SELECT * FROM writing_styles WHERE " + where + " ORDER BY sort_order, name");
    });
}

// Plays one start of the application. Calling it twice on the same database plays a restart.
void seed(TestDatabase& t) {
    awaitTask(t.db().initSystemProjects());
    awaitTask(t.db().initBuiltInWritingStyles());
}

TEST(Seeding, FirstStartHasThreeSystemProjectsAndTheBuiltInStyles) {
    TestDatabase t;
    seed(t);
    const auto all = projects(t);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].id, "system-calls-project");
    EXPECT_EQ(all[0].name, "Hovory");
    EXPECT_EQ(all[0].color, "#3B82F6");
    EXPECT_EQ(all[1].id, "system-scratchpad-project");
    EXPECT_EQ(all[1].name, QString::fromUtf8("Rýchle poznámky"));
    EXPECT_EQ(all[1].icon, QString::fromUtf16(u"\u26A1"));
    EXPECT_EQ(all[2].id, "system-trash-project");
    for (const auto& p : all) EXPECT_TRUE(p.isSystem);

    const auto builtIns = styles(t);
    ASSERT_EQ(builtIns.size(), 29);
    QList<qint64> orders;
    for (const auto& s : builtIns) {
        EXPECT_TRUE(s.isBuiltIn);
        EXPECT_EQ(s.type, "preset");
        EXPECT_TRUE(s.id.startsWith("builtin-"));
        EXPECT_FALSE(s.stylePrompt.endsWith('\n'));
        orders << s.sortOrder;
    }
    // The numbers run in groups with gaps between them: 5 + 9 + 4 + 3 + 6 + 2 makes the 29 styles.
    // The rows arrive sorted, so this compares the values and not the order of insertion.
    EXPECT_EQ(orders, (QList<qint64>{0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 22, 23, 30, 31, 32,
                                     40, 41, 42, 43, 44, 45, 50, 51}));
    const auto poetic = styles(t, "id = 'builtin-poetic'").first();
    EXPECT_TRUE(poetic.stylePrompt.startsWith(
        "Rewrite with a poetic, lyrical quality while preserving the original meaning.\n\nSTYLE:\n- Rhythmic"));
    EXPECT_TRUE(poetic.stylePrompt.endsWith("- Don't sacrifice clarity for beauty. When in doubt, choose clarity."));
}

TEST(Seeding, ASecondStartChangesNothing) {
    TestDatabase t;
    seed(t);
    // Copies taken before the second seeding. Comparing whole lists also catches a row that was
    // added, removed or moved.
    const auto before = std::make_pair(projects(t), styles(t));
    t.advance(3600);
    seed(t);
    EXPECT_EQ(projects(t), before.first);
    EXPECT_EQ(styles(t), before.second);
}

TEST(Seeding, RestoresWhatTheStoreOwnsAndKeepsWhatTheUserOwns) {
    TestDatabase t;
    seed(t);
    t.execute("UPDATE projects SET name = 'Quick', color = '#000000', sort_order = 1 WHERE id = 'system-scratchpad-project'");
    t.execute("UPDATE projects SET name = 'Phone', sort_order = 5 WHERE id = 'system-calls-project'");
    // Seeding must bring back is_system but leave the name and the time alone, so the 42 is still
    // expected afterwards.
    t.execute("UPDATE projects SET name = 'Bin', is_system = 0, updated_at = 42 WHERE id = 'system-trash-project'");
    // The prompt is put back, while the context, the language and the time 7 must survive.
    t.execute("UPDATE writing_styles SET style_prompt = 'edited', context_text = 'my context', output_language = 'de', "
              "updated_at = 7 WHERE id = 'builtin-noir'");
    // With is_built_in cleared the row counts as the user's own, so its new name stays although
    // the id is a built-in one.
    t.execute("UPDATE writing_styles SET is_built_in = 0, name = 'Mine now' WHERE id = 'builtin-legal'");
    // Flagged as built in but not part of the seeded set, so the next seeding removes it. The
    // user-1 row below does not set the flag and is kept.
    t.execute("INSERT INTO writing_styles (id, name, style_prompt, is_built_in, type) VALUES ('builtin-retired', 'Old', "
              "'x', 1, 'preset')");
    t.execute("INSERT INTO writing_styles (id, name, style_prompt) VALUES ('user-1', 'Mine', 'y')");
    seed(t);

    // Looked up by id, since positions say nothing about which row is which. A missing id would
    // yield a default Project and fail the comparisons.
    QMap<QString, Project> byId;
    for (const auto& p : projects(t)) byId.insert(p.id, p);
    EXPECT_EQ(byId["system-scratchpad-project"].name, QString::fromUtf8("Rýchle poznámky"));
    EXPECT_EQ(byId["system-scratchpad-project"].color, "#F59E0B");
    EXPECT_EQ(byId["system-scratchpad-project"].sortOrder, 999998);
    EXPECT_EQ(byId["system-calls-project"].name, "Phone");
    EXPECT_EQ(byId["system-calls-project"].sortOrder, 999997);
    EXPECT_EQ(byId["system-trash-project"].name, "Bin");
    EXPECT_TRUE(byId["system-trash-project"].isSystem);
    EXPECT_EQ(byId["system-trash-project"].updatedAt.toSecsSinceEpoch(), 42);

    const auto noir = styles(t, "id = 'builtin-noir'").first();
    EXPECT_NE(noir.stylePrompt, "edited");
    EXPECT_EQ(noir.contextText, "my context");
    EXPECT_EQ(noir.outputLanguage, "de");
    EXPECT_EQ(noir.updatedAt.toSecsSinceEpoch(), 7);
    EXPECT_EQ(styles(t, "id = 'builtin-legal'").first().name, "Mine now");
    EXPECT_TRUE(styles(t, "id = 'builtin-retired'").isEmpty());
    EXPECT_EQ(styles(t, "id = 'user-1'").size(), 1);
}

TEST(Seeding, TrashIsEnsuredOnce) {
    TestDatabase t;
    // The trash already exists from the creation of the database, so both calls must find it and
    // add no second one.
    awaitTask(t.db().initSystemProjects());
    awaitTask(t.db().initSystemProjects());
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM projects WHERE id = 'system-trash-project'")), 1);
}

}  // namespace
}  // namespace quillora::test
