/*
 * Runs the task queries against small hand-made sets of rows and compares the ids, stamps and
 * tombstones they leave with literal values. Each test opens its own TestDatabase, fills it
 * through add, awaits each call to its end and then reads the outcome back through byId, another
 * query or plain SQL. The TestDatabase also supplies the clock, so a stamp can be compared exactly
 * with t.now() as long as no advance lies between.
 */
#include <gtest/gtest.h>

#include "support/test_database.h"

namespace quillora::test {
namespace {

struct TaskSpec {
    QString id;
    QString noteId;
    std::optional<qint64> due{};
    bool completed = false;
    qint64 createdAt = 100;
};

// A spec without a due date leaves dueDate untouched in the companion. Both stamps take the same
// second, so createdAt alone tells the rows of a test apart by age.
void add(TestDatabase& t, const TaskSpec& s) {
    TasksCompanion c = TasksCompanion::insert(s.id, s.noteId, "Task " + s.id);
    if (s.due) c.dueDate = QDateTime::fromSecsSinceEpoch(*s.due);
    c.isCompleted = s.completed;
    c.createdAt = QDateTime::fromSecsSinceEpoch(s.createdAt);
    c.updatedAt = QDateTime::fromSecsSinceEpoch(s.createdAt);
    awaitTask(t.db().createTask(c));
}

QStringList ids(const QList<Task>& tasks) {
    QStringList out;
    for (const auto& task : tasks) out << task.id;
    return out;
}

// Dereferences the result unchecked, so the id must exist; a test of a missing row calls
// getTaskById itself.
Task byId(TestDatabase& t, const QString& id) { return *awaitTask(t.db().getTaskById(id)); }

TEST(TaskQueries, ListsKeepTheirOrders) {
    TestDatabase t;
    t.execute("INSERT INTO notes (id, project_id, is_archived) VALUES ('n1', 'p', 0), ('n2', 'p', 1), ('n3', 'q', 0)");
    add(t, {"open-tomorrow", "n1", 2000});
    add(t, {"open-undated", "n3", std::nullopt, false, 300});
    add(t, {"open-today", "n2", 1000});
    add(t, {"done-old", "n1", 500, true, 100});
    add(t, {"done-new", "n3", 500, true, 200});

    // The undated task leads although it was created last (300 against 100), then due dates rise
    // from 1000 to 2000. The task of the archived note n2 is still listed.
    EXPECT_EQ(ids(awaitTask(t.db().getPendingTasks())), (QStringList{"open-undated", "open-today", "open-tomorrow"}));
    // Completed tasks follow the open ones even though their due date, 500, is the earliest. They
    // share that date, so the newer creation, 200, comes before 100.
    EXPECT_EQ(ids(awaitTask(t.db().getAllTasks())),
              (QStringList{"open-undated", "open-today", "open-tomorrow", "done-new", "done-old"}));
    // A task belongs to a project through its note: n1 and n2 lie in p, archived or not, and n3
    // lies in q.
    EXPECT_EQ(ids(awaitTask(t.db().getTasksForProject("p"))), (QStringList{"open-today", "open-tomorrow", "done-old"}));
    EXPECT_TRUE(awaitTask(t.db().getTasksForProject("empty")).isEmpty());
    EXPECT_EQ(awaitTask(t.db().getNoteIdsWithTasks()), (QSet<QString>{"n1", "n2", "n3"}));
}

TEST(TaskQueries, ANoteWithSeveralTasksAnswersItsOldestOpenOne) {
    TestDatabase t;
    // The completed task is older than both open ones, so age alone would pick it; it is answered
    // only once no open task is left.
    add(t, {"done-oldest", "n", std::nullopt, true, 10});
    add(t, {"open-newer", "n", std::nullopt, false, 30});
    add(t, {"open-older", "n", std::nullopt, false, 20});
    EXPECT_EQ(awaitTask(t.db().getTaskByNoteId("n"))->id, "open-older");
    awaitTask(t.db().completeTask("open-older"));
    awaitTask(t.db().completeTask("open-newer"));
    EXPECT_EQ(awaitTask(t.db().getTaskByNoteId("n"))->id, "done-oldest");
    EXPECT_EQ(awaitTask(t.db().getTaskByNoteId("none")), std::nullopt);
}

TEST(TaskQueries, CompletingReopeningAndRemindersStampAsTheyShould) {
    TestDatabase t;
    add(t, {"k", "n", 5000});
    awaitTask(t.db().completeTask("k"));
    Task done = byId(t, "k");
    EXPECT_TRUE(done.isCompleted);
    EXPECT_EQ(done.completedAt, t.now());
    EXPECT_EQ(done.updatedAt, t.now());

    t.advance(60);
    awaitTask(t.db().uncompleteTask("k"));
    Task reopened = byId(t, "k");
    EXPECT_FALSE(reopened.isCompleted);
    EXPECT_FALSE(reopened.completedAt);
    // The clock has moved 60 seconds since completion, so equal stamps show that reopening leaves
    // updatedAt alone, unlike the reminder update below.
    EXPECT_EQ(reopened.updatedAt, done.updatedAt);

    awaitTask(t.db().updateTaskNextFireAt("k", QDateTime::fromSecsSinceEpoch(9000)));
    EXPECT_EQ(byId(t, "k").nextFireAt, QDateTime::fromSecsSinceEpoch(9000));
    t.advance(60);
    awaitTask(t.db().updateTaskNextFireAt("k", std::nullopt));
    EXPECT_FALSE(byId(t, "k").nextFireAt);
    EXPECT_EQ(byId(t, "k").updatedAt, t.now());
}

TEST(TaskQueries, DeletingAlwaysLeavesATombstone) {
    TestDatabase t;
    add(t, {"k", "n"});
    awaitTask(t.db().deleteTask("k"));
    // Deleting an id that has no row does not throw and still records a tombstone, which is why
    // the count below is 2.
    awaitTask(t.db().deleteTask("never-existed"));
    EXPECT_EQ(awaitTask(t.db().getTaskById("k")), std::nullopt);
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM sync_tombstones WHERE entity_type = 'task' AND "
                                       "entity_id IN ('k', 'never-existed') AND synced_at IS NULL")),
              2);
    // A second insert under an id already in use throws instead of replacing the row.
    EXPECT_THROW(add(t, {"dup", "n"}); add(t, {"dup", "n"}), DatabaseException);
}

}  // namespace
}  // namespace quillora::test
