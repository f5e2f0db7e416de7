#include <QUuid>

#include "core/database/database_exception.h"
#include "core/services/notifications/notification_backend.h"
#include "core/services/notifications/notification_service.h"
#include "fakes/fake_timer_scheduler.h"
#include "fakes/fake_vault_service.h"
#include "core/services/notes/notification_task_reminder_scheduler.h"
#include "tasks_repository_fixture.h"

namespace quillora::test {
namespace {

struct CreateCase {
    const char* name;
    std::optional<int> dueInDays;  // due at 23:59 of today plus this many days
    bool remindersOn;
    std::optional<int> firesInDays;  // the reminder at 9:00 of today plus this many days
    QStringList calls;               // of the reminder scheduler, "<id>" standing for the new id
};

TEST_F(TasksRepositoryTest, CreatingATaskStoresItAndArmsItsReminder) {
    const QList<CreateCase> cases{
        {"due tomorrow", 1, true, 1, {"permission", "schedule <id>"}},
        {"due today, 9:00 already passed", 0, true, std::nullopt, {"permission", "schedule <id>"}},
        {"no due date", std::nullopt, true, std::nullopt, {}},
        {"reminders off", 1, false, std::nullopt, {}},
    };
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.name);
        setReminders(c.remindersOn);
        reminders.calls.clear();
        std::optional<QDateTime> due;
        if (c.dueInDays) due = day(*c.dueInDays);
        const Task created = run(repo->createTask("n1", "Call the bank", QString("Bring the papers"), due));

        EXPECT_EQ(QUuid::fromString(created.id).version(), QUuid::Random);
        EXPECT_EQ(created.noteId, "n1");
        EXPECT_EQ(created.title, "Call the bank");
        EXPECT_EQ(created.notes, QString("Bring the papers"));
        EXPECT_EQ(created.dueDate, due);
        EXPECT_FALSE(created.isCompleted);
        EXPECT_EQ(created.createdAt, t.now());
        EXPECT_EQ(created.updatedAt, t.now());

        QStringList expected = c.calls;
        expected.replaceInStrings("<id>", created.id);
        EXPECT_EQ(reminders.calls, expected);
        std::optional<QDateTime> fires;
        if (c.firesInDays) fires = day(*c.firesInDays, QTime(9, 0));
        EXPECT_EQ(taskById(created.id).nextFireAt, fires);
        EXPECT_EQ(reminders.armed.contains(created.id), fires.has_value());
    }
}

TEST_F(TasksRepositoryTest, ATaskWithoutNotesStoresNone) {
    const Task created = run(repo->createTask("n1", "Plain"));
    EXPECT_EQ(created.notes, std::nullopt);
    EXPECT_EQ(created.dueDate, std::nullopt);
}

TEST_F(TasksRepositoryTest, AFailingReminderNeverFailsTheTask) {
    reminders.failSchedule = true;
    const Task created = run(repo->createTask("n1", "Call", std::nullopt, day(2)));
    EXPECT_EQ(taskById(created.id).title, "Call");
    EXPECT_EQ(taskById(created.id).nextFireAt, std::nullopt);
    EXPECT_NO_THROW(run(repo->updateTask(created.id, "Call again", std::nullopt, day(3))));
    EXPECT_EQ(taskById(created.id).title, "Call again");
    reminders.failCancel = true;
    EXPECT_NO_THROW(run(repo->completeTask(created.id)));
    EXPECT_TRUE(taskById(created.id).isCompleted);
    EXPECT_NO_THROW(run(repo->deleteTask(created.id)));
    EXPECT_FALSE(run(t.db().getTaskById(created.id)));
}

TEST_F(TasksRepositoryTest, CreatingFailsWhenTheRowIsRefusedOrVanishes) {
    t.execute("CREATE TRIGGER vanish AFTER INSERT ON tasks BEGIN DELETE FROM tasks WHERE id = NEW.id; END");
    try {
        run(repo->createTask("n1", "Call"));
        ADD_FAILURE() << "no error";
    } catch (const DatabaseException& e) {
        EXPECT_TRUE(e.message().startsWith("Failed to read task after creation: ")) << e.message().toStdString();
        EXPECT_EQ(QUuid::fromString(e.message().section(": ", 1)).version(), QUuid::Random);
    }
    t.execute("DROP TRIGGER vanish");
    t.execute("CREATE TRIGGER refuse BEFORE INSERT ON tasks BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_THROW(run(repo->createTask("n1", "Call")), DatabaseException);
    EXPECT_TRUE(reminders.calls.isEmpty());
}

TEST_F(TasksRepositoryTest, EditingKeepsWhatIsNotGivenAndMovesTheReminder) {
    const Task created = run(repo->createTask("n1", "Call", QString("Notes"), day(1)));
    t.advance(60);

    run(repo->updateTask(created.id, "Call the bank"));
    Task stored = taskById(created.id);
    EXPECT_EQ(stored.title, "Call the bank");
    EXPECT_EQ(stored.notes, QString("Notes"));
    EXPECT_EQ(stored.dueDate, day(1));
    EXPECT_EQ(stored.updatedAt, t.now());
    EXPECT_EQ(stored.createdAt, created.createdAt);
    EXPECT_EQ(reminders.titles.value(created.id), "Call the bank");

    run(repo->updateTask(created.id, "Call the bank", QString("New notes"), day(5)));
    stored = taskById(created.id);
    EXPECT_EQ(stored.notes, QString("New notes"));
    EXPECT_EQ(stored.dueDate, day(5));
    EXPECT_EQ(stored.nextFireAt, day(5, QTime(9, 0)));
    EXPECT_EQ(reminders.armed.value(created.id), day(5, QTime(9, 0)));
}

TEST_F(TasksRepositoryTest, EditingWithRemindersOffEmptiesTheTimeButKeepsTheArmedReminder) {
    const Task created = run(repo->createTask("n1", "Call", std::nullopt, day(1)));
    setReminders(false);
    run(repo->updateTask(created.id, "Call later"));
    EXPECT_EQ(taskById(created.id).nextFireAt, std::nullopt);
    EXPECT_TRUE(reminders.armed.contains(created.id));
}

TEST_F(TasksRepositoryTest, CompletingCancelsAndReopeningArmsAgain) {
    const Task created = run(repo->createTask("n1", "Call", std::nullopt, day(1)));
    reminders.calls.clear();
    t.advance(30);

    run(repo->completeTask(created.id));
    Task stored = taskById(created.id);
    EXPECT_TRUE(stored.isCompleted);
    EXPECT_EQ(stored.completedAt, t.now());
    EXPECT_EQ(stored.nextFireAt, day(1, QTime(9, 0)));  // left as it was
    EXPECT_FALSE(reminders.armed.contains(created.id));
    EXPECT_EQ(reminders.calls, QStringList{"cancel " + created.id});

    t.advance(30);
    run(repo->uncompleteTask(created.id));
    stored = taskById(created.id);
    EXPECT_FALSE(stored.isCompleted);
    EXPECT_EQ(stored.completedAt, std::nullopt);
    EXPECT_EQ(stored.updatedAt, t.now());  // stamped by the reminder step
    EXPECT_TRUE(reminders.armed.contains(created.id));
    EXPECT_EQ(reminders.calls.mid(1), (QStringList{"permission", "schedule " + created.id}));
}

TEST_F(TasksRepositoryTest, DeletingCancelsRemovesAndLeavesATombstone) {
    const Task created = run(repo->createTask("n1", "Call", std::nullopt, day(1)));
    reminders.calls.clear();
    run(repo->deleteTask(created.id));
    EXPECT_EQ(reminders.calls, QStringList{"cancel " + created.id});
    EXPECT_FALSE(reminders.armed.contains(created.id));
    EXPECT_FALSE(run(t.db().getTaskById(created.id)));
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM sync_tombstones WHERE entity_type = 'task' AND entity_id = ?",
                                       {created.id})),
              1);
}

TEST_F(TasksRepositoryTest, MovingToAnotherNoteLeavesTheReminder) {
    const Task created = run(repo->createTask("n1", "Call", std::nullopt, day(1)));
    reminders.calls.clear();
    t.advance(10);
    run(repo->moveTaskToNote(created.id, "n3"));
    const Task stored = taskById(created.id);
    EXPECT_EQ(stored.noteId, "n3");
    EXPECT_EQ(stored.updatedAt, t.now());
    EXPECT_TRUE(reminders.calls.isEmpty());
    EXPECT_TRUE(reminders.armed.contains(created.id));
}

TEST_F(TasksRepositoryTest, ReadsFollowTheStoreOrders) {
    const Task undated = run(repo->createTask("n1", "Undated"));
    const Task later = run(repo->createTask("n2", "Later", std::nullopt, day(4)));
    const Task sooner = run(repo->createTask("n3", "Sooner", std::nullopt, day(2)));
    run(repo->completeTask(later.id));

    QStringList pending;
    for (const Task& task : run(repo->getPendingTasks())) pending << task.title;
    EXPECT_EQ(pending, (QStringList{"Undated", "Sooner"}));
    EXPECT_EQ(run(repo->getPendingTasksCount()), 2);
    QStringList all;
    for (const Task& task : run(repo->getAllTasks())) all << task.title;
    EXPECT_EQ(all, (QStringList{"Undated", "Sooner", "Later"}));
    QStringList project;
    for (const Task& task : run(repo->getTasksForProject("p1"))) project << task.title;
    EXPECT_EQ(project, (QStringList{"Undated", "Later"}));
    EXPECT_EQ(run(repo->getNoteIdsWithTasks()), (QSet<QString>{"n1", "n2", "n3"}));
    EXPECT_EQ(run(repo->getTaskForNote("n3"))->id, sooner.id);
    EXPECT_FALSE(run(repo->getTaskForNote("none")));
    EXPECT_EQ(undated.noteId, "n1");
}

TEST_F(TasksRepositoryTest, AMergedNoteAnswersItsOldestOpenTask) {
    const Task first = run(repo->createTask("n1", "First"));
    t.advance(5);
    const Task second = run(repo->createTask("n2", "Second"));
    t.advance(5);
    const Task third = run(repo->createTask("n3", "Third"));
    for (const Task& task : {first, second, third}) run(repo->moveTaskToNote(task.id, "n1"));
    EXPECT_EQ(run(repo->getTaskForNote("n1"))->id, first.id);
    run(repo->completeTask(first.id));
    EXPECT_EQ(run(repo->getTaskForNote("n1"))->id, second.id);
}

// Rows written straight into the table, so that no reminder is armed before the run.
class RescheduleTest : public TasksRepositoryTest {
protected:
    void add(const QString& id, std::optional<int> dueInDays, bool completed, qint64 createdOffset) {
        TasksCompanion c = TasksCompanion::insert(id, "n1", "Task " + id);
        if (dueInDays) c.dueDate = day(*dueInDays);
        c.isCompleted = completed;
        c.createdAt = t.now().addSecs(createdOffset);
        c.updatedAt = t.now().addSecs(createdOffset);
        run(t.db().createTask(c));
    }
    void SetUp() override {
        add("past", -1, false, 1);
        add("future", 3, false, 2);
        add("undated", std::nullopt, false, 3);
        add("done", 5, true, 4);
        add("soon", 1, false, 5);
    }
};

TEST_F(RescheduleTest, ArmsOpenTasksWithAComingReminderInDueOrder) {
    t.execute("UPDATE tasks SET next_fire_at = 123 WHERE id = 'past'");
    run(repo->rescheduleAllReminders());
    EXPECT_EQ(reminders.calls, (QStringList{"schedule past", "schedule soon", "schedule future"}));
    EXPECT_EQ(reminders.armed.keys().size(), 2);
    EXPECT_EQ(taskById("soon").nextFireAt, day(1, QTime(9, 0)));
    EXPECT_EQ(taskById("future").nextFireAt, day(3, QTime(9, 0)));
    EXPECT_EQ(taskById("past").nextFireAt, std::nullopt);
    EXPECT_EQ(taskById("done").nextFireAt, std::nullopt);
    EXPECT_EQ(taskById("undated").nextFireAt, std::nullopt);
}

TEST_F(RescheduleTest, RemindersOffChangesNothing) {
    setReminders(false);
    t.execute("UPDATE tasks SET next_fire_at = 123");
    run(repo->rescheduleAllReminders());
    EXPECT_TRUE(reminders.calls.isEmpty());
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM tasks WHERE next_fire_at = 123")), 5);
}

TEST_F(RescheduleTest, AFailureEndsTheRunWithoutReachingTheCaller) {
    reminders.failScheduleOf = "soon";
    EXPECT_NO_THROW(run(repo->rescheduleAllReminders()));
    EXPECT_EQ(reminders.calls, (QStringList{"schedule past", "schedule soon"}));
    EXPECT_EQ(taskById("future").nextFireAt, std::nullopt);
}

// The adapter hands the same task id to the real notification service for both calls.
class NullBackend : public NotificationBackend {
public:
    QCoro::Task<void> show(uint32_t, QString, QString, QString) override { co_return; }
};

TEST(NotificationTaskReminderScheduler, ReachesTheNotificationService) {
    FakeTimerScheduler timers;
    NullBackend backend;
    const QDateTime start(QDate(2026, 3, 10), QTime(10, 0));
    NotificationService service(
        backend, timers, [&] { return start.addMSecs(timers.now()); },
        []() -> QCoro::Task<QTime> { co_return QTime(9, 0); });
    NotificationTaskReminderScheduler scheduler(service);
    EXPECT_TRUE(TaskWaiter::wait(scheduler.requestPermission()));
    const auto when = TaskWaiter::wait(scheduler.scheduleTaskReminder(QDate(2026, 3, 11), "t1", "Call"));
    ASSERT_TRUE(when.has_value());
    EXPECT_EQ(when->date(), QDate(2026, 3, 11));
    EXPECT_EQ(when->time(), QTime(9, 0));
    EXPECT_TRUE(service.hasReminder("t1"));
    EXPECT_FALSE(TaskWaiter::wait(scheduler.scheduleTaskReminder(QDate(2026, 3, 9), "t2", "Late")).has_value());
    TaskWaiter::wait(scheduler.cancelTaskReminder("t1"));
    EXPECT_FALSE(service.hasReminder("t1"));
}

// Given the vault, the lists leave out the tasks of a locked project's notes (one trashed
// from it too) while the vault is closed, so no task list shows or opens them.
TEST_F(TasksRepositoryTest, AClosedVaultHidesTheTasksOfLockedNotes) {
    FakeVaultService vault;
    TasksRepository guarded(t.db(), reminders, nullptr, [this]() -> SettingsService& { return settings; }, &vault);
    t.execute("INSERT INTO projects (id, name, is_locked) VALUES ('p1', 'Secret', 1), ('p2', 'Open', 0)");
    t.execute("INSERT INTO notes (id, project_id, previous_project_id, trashed_at) "
              "VALUES ('n4', 'system-trash-project', 'p1', 1773050400)");
    for (const char* note : {"n1", "n2", "n3", "n4"}) run(guarded.createTask(note, QString("Task of ") + note));
    const auto titles = [](const QList<Task>& tasks) {
        QStringList list;
        for (const Task& task : tasks) list << task.title;
        list.sort();
        return list;
    };
    const QStringList everything{"Task of n1", "Task of n2", "Task of n3", "Task of n4"};

    vault.unlocked = true;
    EXPECT_EQ(titles(run(guarded.getAllTasks())), everything);
    EXPECT_EQ(run(guarded.getPendingTasksCount()), 4);

    vault.unlocked = false;
    EXPECT_EQ(titles(run(guarded.getAllTasks())), QStringList{"Task of n3"});
    EXPECT_EQ(titles(run(guarded.getPendingTasks())), QStringList{"Task of n3"});
    EXPECT_EQ(run(guarded.getPendingTasksCount()), 1);
    EXPECT_TRUE(run(guarded.getTasksForProject("p1")).isEmpty());
    // Without the vault, as before: every task.
    EXPECT_EQ(titles(run(repo->getAllTasks())), everything);
}

}  // namespace
}  // namespace quillora::test
