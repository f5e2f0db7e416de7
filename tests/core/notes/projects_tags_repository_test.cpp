/*
 * Exercises project and tag storage against a database that each test gets afresh from its
 * fixture. Rows are written through the repositories, or by raw SQL where a state such as archived
 * or trashed is needed, and read back through the repositories or scalar queries. Each
 * asynchronous call is finished by awaitTask before the next statement, so later checks may rely
 * on earlier writes.
 */
#include <QUuid>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/database/database_exception.h"
#include "core/notes/repositories/projects_repository.h"
#include "core/notes/repositories/tags_repository.h"
#include "support/test_database.h"

namespace quillora::test {
namespace {

class ProjectsRepositoryTest : public ::testing::Test {
protected:
    // The members are built in declaration order, so t must stay above repo, which takes its
    // database. The system projects are seeded here because the count and deletion tests read them
    // by id.
    ProjectsRepositoryTest() : repo(t.db()) { awaitTask(t.db().initSystemProjects()); }
    TestDatabase t;
    ProjectsRepository repo;
};

TEST_F(ProjectsRepositoryTest, NewProjectsFollowTheHighestVisibleSortOrder) {
    const ProjectModel first = awaitTask(repo.createProject("Work", "#10B981", "💼"));
    EXPECT_EQ(first.sortOrder, 1'000'000);
    EXPECT_EQ(first.notesCount, 0);
    // With no id passed, the repository makes one: a version 4 (random) UUID.
    EXPECT_EQ(QUuid::fromString(first.id).version(), QUuid::Random);
    const ProjectModel second = awaitTask(repo.createProject("Home", "#000000", "🏠", QString("d"), QString("fixed")));
    EXPECT_EQ(second.id, "fixed");
    EXPECT_EQ(second.sortOrder, 1'000'001);
    // Archiving takes 'fixed' out of the visible projects, so the highest visible order drops back
    // to 1'000'000 and the next project gets 1'000'001 again, the number the archived row was
    // given.
    t.execute("UPDATE projects SET is_archived = 1 WHERE id = 'fixed'");
    EXPECT_EQ(awaitTask(repo.createProject("Next", "#000000", "x")).sortOrder, 1'000'001);
    // An archived project still occupies its id.
    EXPECT_THROW(awaitTask(repo.createProject("Dup", "#000000", "x", std::nullopt, QString("fixed"))), DatabaseException);
}

TEST_F(ProjectsRepositoryTest, CountsFollowTheNotesPlaces) {
    // Note a counts for the scratchpad, c for the trash and d for the inbox, which is the null
    // project. The archive count takes b and e, whatever their project; b is therefore missing
    // from the scratchpad's 1.
    t.execute("INSERT INTO notes (id, project_id, is_archived, trashed_at) VALUES "
              "('a', 'system-scratchpad-project', 0, NULL), ('b', 'system-scratchpad-project', 1, NULL), "
              "('c', 'system-trash-project', 0, 5), ('d', NULL, 0, NULL), ('e', NULL, 1, NULL)");
    EXPECT_EQ(awaitTask(repo.getScratchpadProject())->notesCount, 1);
    EXPECT_EQ(awaitTask(repo.getTrashProject())->notesCount, 1);
    EXPECT_EQ(awaitTask(repo.getInboxCount()), 1);
    EXPECT_EQ(awaitTask(repo.getNotesCountForProject(std::nullopt)), awaitTask(repo.getInboxCount()));
    EXPECT_EQ(awaitTask(repo.getArchiveCount()), 2);
    // The list of all projects carries the same counts as the single reads.
    QHash<QString, int> listed;
    // The trash entry is 0 here although getTrashProject gives 1 for the same note c. Comparing
    // whole hashes ignores the list's order but also proves that no fourth project is listed.
    for (const ProjectModel& p : awaitTask(repo.getAllProjects())) listed.insert(p.id, p.notesCount);
    EXPECT_EQ(listed, (QHash<QString, int>{{"system-scratchpad-project", 1}, {"system-trash-project", 0},
                                           {"system-calls-project", 0}}));
}

TEST_F(ProjectsRepositoryTest, SystemProjectsCannotBeDeleted) {
    for (const char* id : {"system-trash-project", "system-scratchpad-project", "system-calls-project"}) {
        EXPECT_THROW(awaitTask(repo.deleteProject(id)), DatabaseException) << id;
        EXPECT_TRUE(awaitTask(repo.getProjectById(id))) << id;
    }
    const ProjectModel mine = awaitTask(repo.createProject("Mine", "#000000", "x"));
    awaitTask(repo.deleteProject(mine.id));
    EXPECT_FALSE(awaitTask(repo.getProjectById(mine.id)));
}

TEST(ProjectModel, ColoursAndSystemIds) {
    ProjectModel p;
    // Six digits get the alpha FF, with or without '#'; eight digits bring their own alpha in
    // front. Text that is not hexadecimal falls back to 0xFF6366F1.
    const QList<std::pair<QString, quint32>> colours{
        {"#10B981", 0xFF10B981}, {"10B981", 0xFF10B981}, {"80FF0000", 0x80FF0000}, {"#GGHHII", 0xFF6366F1}};
    for (const auto& [text, argb] : colours) {
        p.color = text;
        EXPECT_EQ(p.colorValue(), argb) << text.toStdString();
    }
    p.id = "system-trash-project";
    EXPECT_TRUE(p.isTrash());
    EXPECT_FALSE(p.isScratchpad());
    TagModel tag{"t", "n", "6366F1", 0};
    EXPECT_EQ(tag.colorValue(), 0xFF6366F1);
    tag.color = "#EC4899";
    EXPECT_EQ(tag.colorValue(), 0xFF6366F1);
    // Equality of tags looks at the id alone: name, colour and usage count all differ here.
    EXPECT_EQ((TagModel{"t", "other", "000000", 5}), tag);
}

class TagsRepositoryTest : public ::testing::Test {
protected:
    // The lambda reads millis at each call, so a test could move the clock; none here does, and
    // every tag is made at the same instant.
    TagsRepositoryTest() : repo(t.db(), [this] { return millis; }) {}
    TestDatabase t;
    qint64 millis = 1'700'000'000'003;
    TagsRepository repo;
};

TEST_F(TagsRepositoryTest, FindsOrCreatesByNameWithoutDuplicates) {
    const TagModel created = awaitTask(repo.getOrCreateTag("  Work "));
    EXPECT_EQ(created.name, "Work");
    EXPECT_EQ(created.color, "F59E0B");
    EXPECT_EQ(created.usageCount, 0);
    // Lookup ignores case, and the stored spelling "Work" wins over the one asked for.
    EXPECT_EQ(awaitTask(repo.getOrCreateTag("work")).id, created.id);
    EXPECT_EQ(awaitTask(repo.getOrCreateTag(QString::fromUtf8("WORK"))).name, "Work");

    // Unlike getOrCreateTag, createTag does not look for the name first. The new id differs even
    // though name and clock reading are the same.
    const TagModel second = awaitTask(repo.createTag("Work"));
    EXPECT_NE(second.id, created.id);
    // With two rows of one name the oldest answers.
    EXPECT_EQ(awaitTask(repo.getOrCreateTag("work")).id, created.id);
}

TEST_F(TagsRepositoryTest, AddsTagsByNamesOncePerTag) {
    // The blank name is dropped. "work" resolves to the tag just made for "Work", so three names
    // come back as results while only two links are stored.
    const auto added = awaitTask(repo.addTagsByNames("n", {"Work", "   ", "work", QString::fromUtf8("Škola")}));
    ASSERT_EQ(added.size(), 3);
    EXPECT_EQ(added[0].id, added[1].id);
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM note_tags WHERE note_id = 'n'")), 2);
    EXPECT_EQ(awaitTask(repo.getTagsForNote("n")).size(), 2);
    EXPECT_EQ(awaitTask(repo.getAllTags()).first().usageCount, 1);
    // An empty id list must touch no row, rather than mark every tag as filtered.
    awaitTask(repo.updateTagsFilteredAt({}));
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM tags WHERE last_filtered_at IS NOT NULL")), 0);
}

TEST_F(TagsRepositoryTest, DeletesATagOnlyWhileNoNoteCarriesItAndLeavesTheCallersIdsIntact) {
    const TagModel used = awaitTask(repo.createTag("used"));
    awaitTask(repo.addTagToNote("n", used.id));
    EXPECT_FALSE(awaitTask(repo.deleteTagIfUnused(used.id)));

    // The ids as a caller holds them (the tag dialog's list of the tags it made): strings
    // read from the store, shared with every copy handed on. Each deletion must leave them
    // as they were; a copy released once too often frees a string the list still holds,
    // and the next tags' ids are then written into it.
    QStringList made;
    // std::string keeps its own bytes, so this copy stays right even if the memory behind the ids
    // in made is overwritten.
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i) {
        const TagModel tag = awaitTask(repo.createTag(QStringLiteral("spare %1").arg(i)));
        made << tag.id;
        expected.push_back(tag.id.toStdString());
    }
    // Iterating by reference passes the list's own strings to the deletion, not fresh copies.
    for (const QString& id : made) EXPECT_TRUE(awaitTask(repo.deleteTagIfUnused(id)));
    // These new ids are the allocations that would land in memory freed too early.
    for (int i = 0; i < 20; ++i) {
        const TagModel other = awaitTask(repo.createTag(QStringLiteral("later %1").arg(i)));
        EXPECT_NE(other.id, made[i]);
    }
    for (int i = 0; i < 20; ++i) EXPECT_EQ(made[i].toStdString(), expected[size_t(i)]) << i;

    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM tags WHERE name LIKE 'spare %'")), 0);
    // Each of the 20 deletions leaves one tombstone; the refused deletion of "used" leaves none.
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM sync_tombstones WHERE entity_type = 'tag'")), 20);
    EXPECT_EQ(awaitTask(repo.getTagsForNote("n")).size(), 1);
}

}  // namespace
}  // namespace quillora::test
