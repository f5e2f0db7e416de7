/*
 * Checks the project and tag queries, mainly what a change does to related rows: notes that lose
 * their project, the stored usage count of a tag, and the tombstones left for sync. Most tests
 * first force a stamp or counter to a known wrong value with raw SQL, make the call, and read back
 * whether it changed. The clock is the one of the TestDatabase, so a fresh stamp can be compared
 * exactly with t.now().
 */
#include <gtest/gtest.h>

#include "support/test_database.h"

namespace quillora::test {
namespace {

// Reads the stored counter and does not count links, so a counter that drifts from the links shows
// up. The tag must exist, because the result is dereferenced unchecked.
qint64 usage(TestDatabase& t, const QString& tagId) { return awaitTask(t.db().getTagById(tagId))->usageCount; }

QStringList linkedTags(TestDatabase& t, const QString& noteId) {
    QStringList ids = awaitTask(t.db().getTagIdsForNote(noteId));
    ids.sort();
    return ids;
}

qint64 countOf(TestDatabase& t, const QString& sql) { return fromSql<qint64>(t.scalar(sql)); }

// The creation time can be set because it decides between tags whose names differ only in case.
void addTag(TestDatabase& t, const QString& id, const QString& name, qint64 createdAt = 100) {
    TagsCompanion tag = TagsCompanion::insert(id, name);
    tag.createdAt = QDateTime::fromSecsSinceEpoch(createdAt);
    awaitTask(t.db().insertTag(tag));
}

TEST(ProjectQueries, DeletingAProjectUnassignsItsNotesButNotTrashedOnes) {
    TestDatabase t;
    awaitTask(t.db().insertProject(ProjectsCompanion::insert("p", "Work")));
    t.execute("INSERT INTO notes (id, project_id, is_archived, updated_at) VALUES ('a', 'p', 0, 1), ('b', 'p', 0, 1), "
              "('c', 'p', 1, 1)");
    // This note is in the trash and only remembers "p" as its previous project.
    t.execute("INSERT INTO notes (id, project_id, previous_project_id, trashed_at, updated_at) VALUES "
              "('t', 'system-trash-project', 'p', 5, 1)");
    t.execute("INSERT INTO tasks (id, note_id, title) VALUES ('k', 'a', 'x')");
    awaitTask(t.db().deleteProject("p"));
    // The three are "a", "b" and the archived "c", moved to the inbox with a fresh update time.
    // The trashed note keeps both its trash project and the remembered "p".
    EXPECT_EQ(countOf(t, "SELECT COUNT(*) FROM notes WHERE project_id IS NULL AND updated_at = " +
                             QString::number(t.now().toSecsSinceEpoch())),
              3);
    EXPECT_EQ(fromSql<QString>(t.scalar("SELECT previous_project_id FROM notes WHERE id = 't'")), "p");
    EXPECT_EQ(awaitTask(t.db().getProjectById("p")), std::nullopt);
    EXPECT_EQ(countOf(t, "SELECT COUNT(*) FROM sync_tombstones WHERE entity_type = 'project' AND entity_id = 'p'"), 1);
    // The task stays because its note is only unassigned, not deleted.
    EXPECT_EQ(countOf(t, "SELECT COUNT(*) FROM tasks"), 1);
}

TEST(ProjectQueries, OrdersAndStamps) {
    TestDatabase t;
    auto add = [&](const QString& id, qint64 sortOrder, std::optional<qint64> lastUsed, bool archived = false) {
        ProjectsCompanion p = ProjectsCompanion::insert(id, id);
        p.sortOrder = sortOrder;
        p.isArchived = archived;
        // An old time, so that any later stamp stands out.
        p.updatedAt = QDateTime::fromSecsSinceEpoch(1);
        if (lastUsed) p.lastUsedAt = QDateTime::fromSecsSinceEpoch(*lastUsed);
        awaitTask(t.db().insertProject(p));
    };
    add("never-b", 2, std::nullopt);
    add("never-a", 1, std::nullopt);
    add("yesterday", 5, 1000);
    add("archived", 0, 2000, true);
    QStringList order;
    for (const auto& p : awaitTask(t.db().getAllProjects())) order << p.id;
    // A project that has been used comes before those never used, despite its sort order of 5; the
    // others follow by sort order, 1 before 2. The archived one is missing although it was used
    // last, and the trash project, which the test never inserts, comes at the end.
    EXPECT_EQ(order, (QStringList{"yesterday", "never-a", "never-b", "system-trash-project"}));

    ProjectUpdate rename;
    rename.name = QString("Renamed");
    awaitTask(t.db().updateProject("never-a", rename));
    auto renamed = *awaitTask(t.db().getProjectById("never-a"));
    EXPECT_EQ(renamed.name, "Renamed");
    // The colour was not part of the update and must keep its value.
    EXPECT_EQ(renamed.color, "#6366F1");
    EXPECT_EQ(renamed.updatedAt, t.now());

    awaitTask(t.db().saveProjectContext("never-b", "ctx"));
    EXPECT_EQ(awaitTask(t.db().getProjectById("never-b"))->updatedAt, t.now());
    // Saving the context has just stamped the project, so the time is set back to show that
    // clearing the context and marking the project as used leave it alone.
    t.execute("UPDATE projects SET updated_at = 1 WHERE id = 'never-b'");
    awaitTask(t.db().clearProjectContext("never-b"));
    awaitTask(t.db().updateProjectLastUsed("never-b"));
    const auto cleared = *awaitTask(t.db().getProjectById("never-b"));
    EXPECT_FALSE(cleared.context);
    EXPECT_EQ(cleared.lastUsedAt, t.now());
    EXPECT_EQ(cleared.updatedAt.toSecsSinceEpoch(), 1);
}

TEST(TagQueries, NameLookupFoldsCaseAndTakesTheOldestOfDuplicates) {
    TestDatabase t;
    // The newer duplicate is inserted first, so taking the first row inserted would give the wrong
    // tag.
    addTag(t, "work-new", "WORK", 200);
    addTag(t, "work-old", "Work", 100);
    // SQLite's built-in case folding covers ASCII only, so this name is found in both cases only
    // with Unicode folding.
    addTag(t, "skola", QString::fromUtf8("Škola"));
    const QList<std::pair<QString, QString>> cases{
        {"work", "work-old"},
        {"WORK", "work-old"},
        {QString::fromUtf8("škola"), "skola"},
        {QString::fromUtf8("ŠKOLA"), "skola"},
    };
    for (const auto& [name, id] : cases) EXPECT_EQ(awaitTask(t.db().getTagByName(name))->id, id) << name.toStdString();
    // The name is not trimmed: a leading blank makes it a different name.
    EXPECT_EQ(awaitTask(t.db().getTagByName(" work")), std::nullopt);
}

TEST(TagQueries, LinksKeepUsageCountsAndTombstones) {
    TestDatabase t;
    for (const char* id : {"a", "b", "c"}) addTag(t, id, id);
    awaitTask(t.db().addTagToNote("n", "a"));
    // Adding the same link twice must raise the count only once.
    awaitTask(t.db().addTagToNote("n", "a"));
    awaitTask(t.db().addTagToNote("n", "b"));
    EXPECT_EQ(usage(t, "a"), 1);

    // Removing a link that does not exist changes no count and leaves no tombstone.
    awaitTask(t.db().removeTagFromNote("n", "c"));
    EXPECT_EQ(usage(t, "c"), 0);
    EXPECT_EQ(countOf(t, "SELECT COUNT(*) FROM sync_tombstones"), 0);
    // The counter stops at 0 and does not go negative.
    awaitTask(t.db().decrementTagUsage("c"));
    EXPECT_EQ(usage(t, "c"), 0);

    t.execute("UPDATE note_tags SET synced_at = 5");
    // Goes from {a, b} to {b, c}: "a" loses its link and gets the only tombstone, "c" gains one,
    // and the count of "b" stays at 1.
    awaitTask(t.db().setTagsForNote("n", {"b", "c"}));
    EXPECT_EQ(linkedTags(t, "n"), (QStringList{"b", "c"}));
    EXPECT_EQ(usage(t, "a"), 0);
    EXPECT_EQ(usage(t, "b"), 1);
    EXPECT_EQ(usage(t, "c"), 1);
    EXPECT_EQ(countOf(t, "SELECT COUNT(*) FROM sync_tombstones WHERE entity_type = 'note_tag'"), 1);
    EXPECT_EQ(countOf(t, "SELECT COUNT(*) FROM sync_tombstones WHERE entity_id = 'n:a'"), 1);
    // Both links are unsynced, so the kept "b" also lost the sync time set above.
    EXPECT_EQ(countOf(t, "SELECT COUNT(*) FROM note_tags WHERE synced_at IS NULL"), 2);

    awaitTask(t.db().setTagsForNote("n", {}));
    EXPECT_TRUE(linkedTags(t, "n").isEmpty());
    // An empty list removes every link, which adds tombstones for "b" and "c" to that of "a".
    EXPECT_EQ(countOf(t, "SELECT COUNT(*) FROM sync_tombstones WHERE entity_type = 'note_tag'"), 3);
}

TEST(TagQueries, ReadsRecountsAndFilterStamps) {
    TestDatabase t;
    addTag(t, "three", "three");
    addTag(t, "none", "none");
    t.execute("INSERT INTO note_tags (note_id, tag_id) VALUES ('n1', 'three'), ('n2', 'three'), ('trashed', 'three')");
    // Wrong for both tags: the recount must give 3 and 0, and must not touch the update time.
    t.execute("UPDATE tags SET usage_count = 7, updated_at = 1");
    awaitTask(t.db().recalculateAllTagUsageCounts());
    EXPECT_EQ(usage(t, "three"), 3);
    EXPECT_EQ(usage(t, "none"), 0);
    EXPECT_EQ(awaitTask(t.db().getTagById("three"))->updatedAt.toSecsSinceEpoch(), 1);

    EXPECT_TRUE(awaitTask(t.db().getTagIdsForNotes({})).isEmpty());
    const auto links = awaitTask(t.db().getTagIdsForNotes({"n1", "untagged"}));
    // A note without tags has no entry at all, so callers must allow for a missing key.
    EXPECT_EQ(links.size(), 1);
    EXPECT_EQ(links.value("n1"), QSet<QString>{"three"});
    EXPECT_EQ(awaitTask(t.db().getTagsForNote("n2")).first().id, "three");

    awaitTask(t.db().updateTagsFilteredAt({}));
    awaitTask(t.db().updateTagsFilteredAt({"none"}));
    const auto tags = awaitTask(t.db().getAllTags());
    // The tag filtered last comes first, although it has no links and the other has three.
    EXPECT_EQ(tags.first().id, "none");
    EXPECT_EQ(tags.first().lastFilteredAt, t.now());
}

}  // namespace
}  // namespace quillora::test
