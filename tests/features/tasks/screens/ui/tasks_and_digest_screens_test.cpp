// The tasks page and the daily digest in the root view's chain over a real store: tasks
// split, grouped and completed with an undo through the page, a deletion confirmed or
// declined, a task's note opened; the digest's figures, its "+N" lines and a note opened
// from it. Pictures of both pages in English, Russian, German and Chinese pass the glyph
// and clipping checks and show no text of another language.
#include <QSignalSpy>
#include <QQuickStyle>
#include <QTest>
#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "core/widgets/snackbar_queue.h"
#include "core/notes/models/note_title.h"
#include "features/tasks/screens/digest_screen_controller.h"
#include "features/tasks/screens/tasks_screen_controller.h"
#include "support/note_pages_rig.h"
#include "support/foreign_text_audit.h"
#include "support/item_finder.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

// The program's own style, as the application sets it: the pictures show what a person sees.
const bool kMaterialStyle = [] {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return true;
}();

class TasksAndDigestScreensTest : public ::testing::TestWithParam<const char*> {
protected:
    TasksAndDigestScreensTest() : rig(QString::fromLatin1(GetParam())) {
        rig.database.execute(QString::fromUtf8("INSERT INTO projects (id, name, icon, color) VALUES "
                                               "('work', 'Client work', '💼', '#22C55E'), ('home', 'Home', '🏠', '#F97316')"));
    }
    qint64 at(qint64 secondsFromNow) const { return now.toSecsSinceEpoch() + secondsFromNow; }
    void note(const QString& id, const QString& title, const QVariant& project, qint64 createdSecondsAgo,
              const QString& transcript = QString(), const QString& summary = QString(), qint64 durationMs = 65000) {
        rig.database.execute("INSERT INTO notes (id, title, project_id, recorded_at, created_at, transcript_raw, "
                             "summary_short, duration_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                             {id, title, project.isNull() ? SqlValue() : SqlValue(project.toString()),
                              at(-createdSecondsAgo), at(-createdSecondsAgo), transcript.isEmpty() ? SqlValue() : SqlValue(transcript),
                              summary.isEmpty() ? SqlValue() : SqlValue(summary), durationMs});
    }
    void task(const QString& id, const QString& noteId, const QString& title, std::optional<qint64> dueFromNow,
              bool completed = false, const QString& notes = QString()) {
        rig.database.execute("INSERT INTO tasks (id, note_id, title, notes, due_date, is_completed, completed_at, created_at) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                             {id, noteId, title, notes.isEmpty() ? SqlValue() : SqlValue(notes),
                              dueFromNow ? SqlValue(at(*dueFromNow)) : SqlValue(), qint64(completed ? 1 : 0),
                              completed ? SqlValue(at(-3600)) : SqlValue(), at(-7200)});
    }
    // A working week: tasks of two projects and the inbox, one of them overdue and one done.
    void fillTasks() {
        note("n1", "Budget call", QString("work"), 3600, "We agreed on the budget.");
        note("n2", "Garden", QString("home"), 7200, "Plant the tulips.");
        note("n3", "Loose ends", QVariant(), 600, "Call the bank.");
        task("t1", "n1", "Send the budget to Jana", 3 * 3600);
        task("t2", "n1", "Book the meeting room", std::nullopt, false, "Room 4 if free");
        task("t3", "n2", "Buy tulip bulbs", -2 * 86400);
        task("t4", "n3", "Call the bank", 5 * 86400);
        task("t5", "n2", "Water the lawn", std::nullopt, true);
        task("t6", "gone-note", "A task whose note is gone", 86400);
    }
    RouteDefinition tasksRoute() {
        return {"tasks", "qrc:/features/tasks/screens/tasks_screen.qml", {}, [this](RouteContext& context) {
                    TasksScreenController::Dependencies d;
                    d.tasks = &rig.tasks;
                    d.notes = &rig.notes;
                    d.projects = &rig.projects;
                    d.messages = &context.navigator.snackbars();
                    d.l10n = &rig.l10n;
                    d.clock = [this] { return now; };
                    tasks = new TasksScreenController(std::move(d), context.pageScope);
                    return QVariantMap{{"controller", QVariant::fromValue<QObject*>(tasks.data())}};
                }};
    }
    RouteDefinition digestRoute() {
        return {"digest", "qrc:/features/tasks/screens/digest_screen.qml", {}, [this](RouteContext& context) {
                    DigestScreenController::Dependencies d;
                    d.notes = &rig.notes;
                    d.tasks = &rig.tasks;
                    d.l10n = &rig.l10n;
                    d.clock = [this] { return now; };
                    digest = new DigestScreenController(std::move(d), context.pageScope);
                    return QVariantMap{{"controller", QVariant::fromValue<QObject*>(digest.data())}};
                }};
    }
    void open(const QString& route, QSize size = {900, 700}) {
        rig.show({tasksRoute(), digestRoute()}, size);
        ASSERT_TRUE(rig.navigator->push(route));
        ASSERT_TRUE(NotePagesRig::waitFor([&] {
            return route == "tasks" ? tasks && !tasks->loading() : digest && !digest->loading();
        }));
        QTest::qWait(200);
    }
    // The rows of the shown list: "## group" headers and task titles.
    std::string shownRows() const {
        QStringList rows;
        for (const QVariantMap& row : tasks->rows().rows())
            rows << (row["kind"] == "group" ? "## " + row["name"].toString() : row["title"].toString());
        return rows.join(" | ").toStdString();
    }
    bool completed(const QString& id) {
        return std::get<qint64>(rig.database.scalar("SELECT is_completed FROM tasks WHERE id = ?", {id})) == 1;
    }
    // The test's own notes and tasks are English whatever the language.
    static QStringList userData() {
        QStringList texts;
        for (const char* t : {"Budget call", "Garden", "Loose ends", "Send the budget to Jana", "Book the meeting room",
                              "Buy tulip bulbs", "Call the bank", "Water the lawn", "A task whose note is gone",
                              "Room 4 if free", "Client work", "Home", "We moved the release to Friday.",
                              "Release moves to Friday.", "Budget call, formally", "The budget was agreed.",
                              "Buy milk"})
            texts << QString::fromUtf8(t);
        return texts;
    }
    void expectReadable(const QString& name) {
        QStringList problems = rig.picture(name);
        problems << ForeignTextAudit::foreignTexts(rig.view.contentItem(), QString::fromLatin1(GetParam()), userData());
        EXPECT_TRUE(problems.isEmpty()) << name.toStdString() << ":\n" << problems.join('\n').toStdString();
    }

    NotePagesRig rig;
    // Mid-afternoon, so "in three hours" is still today.
    QDateTime now{QDate::currentDate(), QTime(14, 0)};
    QPointer<TasksScreenController> tasks;
    QPointer<DigestScreenController> digest;
};

TEST_P(TasksAndDigestScreensTest, TasksAreSplitGroupedCompletedWithUndoAndOpenTheirNote) {
    fillTasks();
    open("tasks");
    EXPECT_EQ(tasks->pendingCount(), 4);
    EXPECT_EQ(tasks->overdueCount(), 1);
    EXPECT_EQ(tasks->completedCount(), 1);
    // No project first (a task whose note is gone among them), then by project name; dated
    // tasks by due time, then the undated ones.
    EXPECT_EQ(shownRows(), "## " + rig.l10n.current().tasksInboxGroup().toStdString() +
                               " | A task whose note is gone | Call the bank | ## Client work | "
                               "Send the budget to Jana | Book the meeting room");
    expectReadable("tasks_pending");

    // Complete with the check mark: it moves to the completed list; the message's undo brings it back.
    QSignalSpy messages(&rig.navigator->snackbars(), &SnackbarQueue::shown);
    ASSERT_TRUE(rig.click("taskToggle_t1"));
    ASSERT_TRUE(NotePagesRig::waitFor([&] { return tasks->completedCount() == 2 && !tasks->loading(); }));
    EXPECT_TRUE(completed("t1"));
    ASSERT_GE(messages.count(), 1);
    EXPECT_EQ(messages.last()[0].toString(), rig.l10n.current().taskCompleted());
    EXPECT_EQ(rig.navigator->snackbars().actionText(), rig.l10n.current().undo());
    rig.navigator->snackbars().triggerAction();
    ASSERT_TRUE(NotePagesRig::waitFor([&] { return !completed("t1") && tasks->pendingCount() == 4 && !tasks->loading(); }));

    // The other lists, at once and without a reload.
    ASSERT_TRUE(rig.click("taskFilter_1"));
    EXPECT_EQ(shownRows(), "## Home | Buy tulip bulbs");
    EXPECT_EQ(tasks->rows().rows().value(1)["dateTone"], "overdue");
    expectReadable("tasks_overdue");
    ASSERT_TRUE(rig.click("taskFilter_2"));
    EXPECT_EQ(shownRows(), "## Home | Water the lawn");
    expectReadable("tasks_completed");

    // A task whose note is gone opens nothing; one with a note opens its note page.
    ASSERT_TRUE(rig.click("taskFilter_0"));
    QTest::qWait(150);
    ASSERT_TRUE(rig.click("taskCard_t6"));
    QTest::qWait(200);
    EXPECT_EQ(rig.navigator->currentRoute(), "tasks");
    ASSERT_TRUE(rig.click("taskCard_t4"));
    ASSERT_TRUE(NotePagesRig::waitFor([&] { return rig.navigator->currentRoute() == "noteDetail"; }));
    EXPECT_EQ(rig.navigator->currentArguments().value("noteId"), "n3");
    // Back from the note: the page reloads what the note page may have changed.
    rig.database.execute("DELETE FROM tasks WHERE id = 't4'");
    rig.navigator->back();
    ASSERT_TRUE(NotePagesRig::waitFor([&] { return tasks->pendingCount() == 3 && !tasks->loading(); }));
}

TEST_P(TasksAndDigestScreensTest, ADeletionIsConfirmedFirstAndADeclinedOneKeepsTheTask) {
    fillTasks();
    open("tasks");
    QObject* dialog = rig.findObject("deleteTaskDialog");
    ASSERT_TRUE(dialog);
    dialog->setProperty("taskId", "t2");
    QMetaObject::invokeMethod(dialog, "ask");
    QTest::qWait(300);
    expectReadable("tasks_delete_confirm");
    QMetaObject::invokeMethod(dialog, "answer", Q_ARG(QVariant, false));
    QTest::qWait(200);
    EXPECT_EQ(std::get<qint64>(rig.database.scalar("SELECT count(*) FROM tasks WHERE id = 't2'")), 1);
    QMetaObject::invokeMethod(dialog, "ask");
    QTest::qWait(200);
    QMetaObject::invokeMethod(dialog, "answer", Q_ARG(QVariant, true));
    ASSERT_TRUE(NotePagesRig::waitFor([&] { return tasks->pendingCount() == 3 && !tasks->loading(); }));
    EXPECT_EQ(std::get<qint64>(rig.database.scalar("SELECT count(*) FROM tasks WHERE id = 't2'")), 0);
}

TEST_P(TasksAndDigestScreensTest, AFailedLoadOrChangeSaysSoAndKeepsTheLists) {
    fillTasks();
    open("tasks");
    rig.database.execute("ALTER TABLE tasks RENAME TO tasks_gone");
    tasks->reload();
    ASSERT_TRUE(NotePagesRig::waitFor([&] { return !rig.messages().isEmpty() && !tasks->loading(); }));
    EXPECT_TRUE(rig.messages().last().startsWith("error: " + rig.l10n.current().error("").trimmed()))
        << rig.messages().last().toStdString();
    EXPECT_EQ(tasks->pendingCount(), 4);
    EXPECT_EQ(tasks->rows().rows().size(), 6);
    const int before = int(rig.messages().size());
    ASSERT_TRUE(rig.click("taskToggle_t1"));
    ASSERT_TRUE(NotePagesRig::waitFor([&] { return rig.messages().size() > before; }));
    EXPECT_TRUE(rig.messages().last().startsWith("error: ")) << rig.messages().last().toStdString();
}

TEST_P(TasksAndDigestScreensTest, WithNoTaskEachListShowsItsEmptyState) {
    open("tasks");
    EXPECT_TRUE(rig.find("tasksEmptyState")->isVisible());
    EXPECT_EQ(rig.find("tasksEmptyState")->property("title").toString(), rig.l10n.current().noTasks());
    EXPECT_EQ(rig.find("tasksEmptyState")->property("text").toString(), rig.l10n.current().createTaskHint());
    expectReadable("tasks_empty");
    ASSERT_TRUE(rig.click("taskFilter_1"));
    EXPECT_EQ(rig.find("tasksEmptyState")->property("title").toString(), rig.l10n.current().noOverdueTasks());
    EXPECT_EQ(rig.find("tasksEmptyState")->property("text").toString(), "");

    // Pulling the list down reloads it.
    ASSERT_TRUE(rig.click("taskFilter_0"));
    note("n1", "Budget call", QString("work"), 3600);
    task("t1", "n1", "Send the budget to Jana", std::nullopt);
    ASSERT_TRUE(rig.pullDown("taskRows"));
    ASSERT_TRUE(NotePagesRig::waitFor([&] { return tasks->pendingCount() == 1 && !tasks->loading(); }));
    EXPECT_FALSE(rig.find("tasksEmptyState")->isVisible());
}

TEST_P(TasksAndDigestScreensTest, TheDigestSumsUpTheDayAndOpensANote) {
    // Seven recent notes (one trashed, one a day old), seven open tasks, one due tomorrow.
    for (int i = 0; i < 7; ++i)
        note(QStringLiteral("r%1").arg(i), QStringLiteral("Standup %1").arg(i + 1), QString("work"), 600 * (i + 1),
             i % 2 ? QStringLiteral("We moved the release to Friday.") : QString(),
             i % 3 ? QString() : QStringLiteral("Release moves to Friday."), 600000);
    note("old", "Yesterday's note", QString("work"), 86400, "Too old.");
    note("binned", "Binned", QString("system-trash-project"), 300, "In the trash.");
    rig.database.execute("UPDATE notes SET trashed_at = ? WHERE id = 'binned'", {at(-200)});
    for (int i = 0; i < 7; ++i)
        task(QStringLiteral("d%1").arg(i), "r0", QStringLiteral("Follow-up %1").arg(i + 1),
             i == 0 ? std::optional<qint64>(-86400) : i == 1 ? std::optional<qint64>(86400) : std::nullopt);
    open("digest", {900, 1050});
    EXPECT_EQ(digest->notesCount(), 7);
    EXPECT_EQ(digest->tasksCount(), 7);
    const QMap<QString, QString> total{{"en", "1h 10m"}, {"ru", QString::fromUtf8("1 ч 10 мин")},
                                       {"de", "1 Std., 10 Min."}, {"zh", QString::fromUtf8("1小时10分钟")}};
    EXPECT_EQ(digest->totalDuration(), total.value(GetParam()));
    EXPECT_EQ(digest->transcribedCount(), 3);
    EXPECT_EQ(digest->summarizedCount(), 3);
    // Every open task is listed, the one due tomorrow too: five shown and the other two counted.
    EXPECT_EQ(digest->tasks().size(), 5);
    EXPECT_EQ(digest->moreTasks(), rig.l10n.current().digestMoreTasks(2));
    EXPECT_EQ(digest->moreNotes(), rig.l10n.current().digestMoreNotes(2));
    // The figures' words count what is shown, in the page's language.
    const QVariantMap words = digest->texts();
    EXPECT_EQ(words["transcribed"].toString(), rig.l10n.current().digestTranscribed("3", "7"));
    EXPECT_EQ(words["recordingsFigure"].toString(), "7");
    EXPECT_EQ(words["tasksFigure"].toString(), "7");
    EXPECT_EQ(words["recordings"].toString(), rig.l10n.current().digestRecordingsLabel(7));
    EXPECT_EQ(words["statsTitle"].toString(), rig.l10n.current().digestStatsTitle());
    EXPECT_TRUE(rig.find("digestMoreTasks")->isVisible());
    EXPECT_FALSE(rig.find("digestEmptyState")->isVisible());
    expectReadable("digest_filled");
    ASSERT_TRUE(rig.click("digestNote_r0"));
    ASSERT_TRUE(NotePagesRig::waitFor([&] { return rig.navigator->currentRoute() == "noteDetail"; }));
    EXPECT_EQ(rig.navigator->currentArguments().value("noteId"), "r0");
}

// The card counts recordings: a rewrite and a typed note are listed but are no recordings,
// and the copy a project archive brought in (the same recording time and length) is the
// same recording. A typed note without a title is named as text, in the page's language.
class DigestRecordingsTest : public TasksAndDigestScreensTest {};

TEST_P(DigestRecordingsTest, TheDigestCountsEachRecordingOnceAndNamesATypedNoteAsText) {
    note("rec", "Budget call", QString("work"), 600, "We agreed on the budget.");
    note("copy", "Budget call", QString("home"), 600, "We agreed on the budget.");
    rig.database.execute("UPDATE notes SET created_at = ? WHERE id = 'copy'", {at(-30)});
    note("rewritten", "Budget call, formally", QString("work"), 300, "The budget was agreed.", QString(), 0);
    note("typed", "", QVariant(), 120, "Buy milk", QString(), 0);
    rig.database.execute("UPDATE notes SET transcription_provider = 'rewrite' WHERE id = 'rewritten'");
    rig.database.execute("UPDATE notes SET transcription_provider = 'manual' WHERE id = 'typed'");
    open("digest");
    const L10n& l = rig.l10n.current();
    EXPECT_EQ(digest->notesCount(), 4) << "every recent note is listed";
    EXPECT_EQ(digest->recordingsCount(), 1);
    const QMap<QString, QString> total{{"en", "1m"}, {"de", "1 Min."}, {"fr", "1min"}};
    EXPECT_EQ(digest->totalDuration(), total.value(GetParam()));
    const QVariantMap words = digest->texts();
    EXPECT_EQ(words["recordings"].toString(), l.digestRecordingsLabel(1));
    EXPECT_EQ(words["transcribed"].toString(), l.digestTranscribed("1", "1"));
    EXPECT_EQ(words["summarized"].toString(), l.digestSummarized("0", "1"));
    const QDateTime typedAt = QDateTime::fromSecsSinceEpoch(at(-120));
    QVariantMap typed;
    for (const QVariant& row : digest->notes())
        if (row.toMap().value("id") == "typed") typed = row.toMap();
    EXPECT_EQ(typed.value("title").toString(), l.textNoteTitle(NoteTitle::clock(typedAt.toLocalTime())));
    expectReadable("digest_recordings_once");
}

// A day without notes whose open tasks are all due later is not an empty day: the list
// shows them with their dates, and the count on the card is the list's.
TEST_P(TasksAndDigestScreensTest, OpenTasksDueLaterAreListedAndTheDayIsNotEmpty) {
    note("old", "Budget call", QString("work"), 3 * 86400, "We agreed on the budget.");
    task("later", "old", "Call the bank", 7 * 86400);
    task("soon", "old", "Send the budget to Jana", 86400);
    open("digest");
    EXPECT_EQ(digest->notesCount(), 0);
    EXPECT_EQ(digest->tasksCount(), 2);
    const QVariantList rows = digest->tasks();
    ASSERT_EQ(rows.size(), 2);
    const L10n& texts = rig.l10n.current();
    const QDate nextWeek = now.addDays(7).date();
    EXPECT_EQ(rows[0].toMap().value("title"), "Send the budget to Jana");
    EXPECT_EQ(rows[0].toMap().value("dateText"), texts.tomorrow());
    EXPECT_EQ(rows[1].toMap().value("title"), "Call the bank");
    // A later day by its day and month, as the interface's language writes them.
    EXPECT_EQ(rows[1].toMap().value("dateText"), texts.formats().dayMonth(nextWeek));
    for (const QVariant& row : rows) EXPECT_FALSE(row.toMap().value("overdue").toBool());
    EXPECT_EQ(digest->moreTasks(), "");
    EXPECT_TRUE(rig.find("digestTasks")->isVisible());
    EXPECT_FALSE(rig.find("digestEmptyState")->isVisible());
    expectReadable("digest_later_tasks");
}

TEST_P(TasksAndDigestScreensTest, AnEmptyDayShowsZerosAndTheEmptyState) {
    open("digest");
    EXPECT_EQ(digest->notesCount(), 0);
    const QMap<QString, QString> total{{"en", "0s"}, {"ru", QString::fromUtf8("0 с")}, {"de", "0 Sek."},
                                       {"zh", QString::fromUtf8("0秒")}};
    EXPECT_EQ(digest->totalDuration(), total.value(GetParam()));
    EXPECT_TRUE(rig.find("digestEmptyState")->isVisible());
    EXPECT_FALSE(rig.find("digestTextCounts")->isVisible());
    // The empty day's sun is the accent colour at half strength.
    QQuickItem* sun = findItem(rig.find("digestEmptyState"), QStringLiteral("emptyStateIcon"));
    ASSERT_TRUE(sun);
    EXPECT_EQ(sun->property("name").toString(), "wb_sunny");
    const QColor accent = AppTheme::primary();
    const QColor shown = sun->property("color").value<QColor>();
    EXPECT_EQ(shown.rgb(), accent.rgb()) << shown.name(QColor::HexArgb).toStdString();
    EXPECT_NEAR(shown.alphaF(), 0.5, 0.01);
    expectReadable("digest_empty");

    // Pulling down computes the digest afresh.
    note("n1", "Budget call", QString("work"), 60, "We agreed on the budget.");
    ASSERT_TRUE(rig.pullDown("digestContent"));
    ASSERT_TRUE(NotePagesRig::waitFor([&] { return digest->notesCount() == 1 && !digest->loading(); }));
}

TEST_P(TasksAndDigestScreensTest, ADayThatCannotBeReadIsToldInThePagesLanguage) {
    rig.database.execute("ALTER TABLE notes RENAME TO notes_gone");
    open("digest");
    const L10n& texts = rig.l10n.current();
    EXPECT_EQ(digest->errorText(), texts.errorDatabase());
    EXPECT_EQ(digest->texts()["error"].toString(), texts.error(texts.errorDatabase()));
    EXPECT_TRUE(rig.find("digestError")->isVisible());
    expectReadable("digest_failed");
}

TEST_P(TasksAndDigestScreensTest, BothPagesFitTheSmallestWindow) {
    fillTasks();
    open("tasks", {600, 500});
    expectReadable("tasks_pending_600");
    open("digest", {600, 500});
    expectReadable("digest_filled_600");
}

INSTANTIATE_TEST_SUITE_P(Languages, TasksAndDigestScreensTest, ::testing::Values("en", "ru", "de", "zh"),
                         [](const auto& info) { return std::string(info.param); });
INSTANTIATE_TEST_SUITE_P(Languages, DigestRecordingsTest, ::testing::Values("en", "de", "fr"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace quillora::test
