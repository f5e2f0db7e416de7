/*
 * Exercises the list and date logic behind a task page and a daily digest: splitting tasks into
 * pending, overdue and completed, grouping them by project, wording dates in several languages and
 * totalling a day's notes. The current moment is passed into the calls that compare dates, so the
 * results do not depend on the day of the run. Small builders make the input, and ids() reduces a
 * list to its ids, so one comparison checks both membership and order. Days are compared as
 * calendar dates throughout, and the last two tests repeat that around changes of the clocks.
 */
#include <QTimeZone>
#include <gtest/gtest.h>
#include <time.h>

#include "features/tasks/screens/digest_data.h"
#include "features/tasks/screens/task_lists.h"
#include "l10n/l10n_delegate.h"
#include "support/local_zone.h"

namespace quillora::test {
namespace {

// 15 June 2025, 14:00 local time.
const QDateTime now(QDate(2025, 6, 15), QTime(14, 0));

// The id doubles as the title. Without an explicit creation time a task dates from 12 June 2025,
// three days before now.
TaskWithContext task(const QString& id, std::optional<QDateTime> due, std::optional<QString> project = std::nullopt,
                     QDateTime created = now.addDays(-3)) {
    TaskWithContext t;
    t.task.id = id;
    t.task.title = id;
    t.task.dueDate = due;
    t.task.createdAt = created;
    // The project id sits on the note, not on the task, so a note is attached just when a project
    // is given.
    if (project) {
        VoiceNote note;
        note.id = "note-" + id;
        note.projectId = project;
        t.note = note;
    }
    return t;
}
// Leaves the due date empty; an empty completedAt gives a task that is completed at no known time.
TaskWithContext done(const QString& id, std::optional<QDateTime> completedAt) {
    TaskWithContext t = task(id, std::nullopt);
    t.task.isCompleted = true;
    t.task.completedAt = completedAt;
    return t;
}
QStringList ids(const QList<TaskWithContext>& list) {
    QStringList out;
    for (const auto& t : list) out << t.task.id;
    return out;
}
ProjectModel project(const QString& id, const QString& name, const QString& color = "#22C55E") {
    ProjectModel p;
    p.id = id;
    p.name = name;
    p.icon = "P";
    p.color = color;
    return p;
}

// The border between pending and overdue is the date, not the instant: 23:59 on 14 June is
// overdue, while 11:00 on 15 June stays pending at 14:00. The input is out of order for each of
// the three lists, so a split that merely kept the input order would fail.
TEST(TaskLists, SplitsByTheDayOfTheDueDateAndOrdersEachList) {
    const QDateTime yesterdayLate(QDate(2025, 6, 14), QTime(23, 59));
    const QList<TaskWithContext> all{
        task("later-today", now.addSecs(3 * 3600)),
        task("yesterday-late", yesterdayLate),
        task("last-week-noon", QDateTime(QDate(2025, 6, 8), QTime(12, 0))),
        task("last-week-morning", QDateTime(QDate(2025, 6, 8), QTime(8, 0))),
        task("earlier-today", now.addSecs(-3 * 3600)),  // past, but today: still pending
        task("undated-old", std::nullopt, std::nullopt, now.addDays(-9)),
        task("undated-new", std::nullopt, std::nullopt, now.addDays(-1)),
        task("next-week", now.addDays(7)),
        done("done-old", now.addDays(-2)),
        done("done-undated", std::nullopt),
        done("done-new", now.addSecs(-60)),
    };
    const TaskLists lists = TaskLists::split(all, now);
    // Dated tasks come first by due time (11:00, 17:00, then 22 June), followed by undated ones
    // with the newest creation first: 14 June before 6 June.
    EXPECT_EQ(ids(lists.pending),
              (QStringList{"earlier-today", "later-today", "next-week", "undated-new", "undated-old"}));
    // Earliest due first; the time of day decides within 8 June, 08:00 before 12:00.
    EXPECT_EQ(ids(lists.overdue), (QStringList{"last-week-morning", "last-week-noon", "yesterday-late"}));
    // Latest completion first, the reverse of the due-date order, and a task without a completion
    // time goes last.
    EXPECT_EQ(ids(lists.completed), (QStringList{"done-new", "done-old", "done-undated"}));
    // Compares addresses, so of() has to return a reference to the member list itself; an equal
    // copy would fail.
    EXPECT_EQ(&lists.of(TaskFilter::overdue), &lists.overdue);
}

TEST(TaskLists, GroupsPutNoProjectFirstThenNamesByCodeUnit) {
    // QHash promises no iteration order, so the order of the groups has to come from sorting.
    const QHash<QString, ProjectModel> projects{{"w", project("w", "work")},
                                                 {"b", project("b", "Zoo", "not a colour")},
                                                 {"a", project("a", "alpha")}};
    // The id "gone" has no entry in the map, so t4 keeps a group of its own instead of joining t3,
    // though both are headed Inbox. t1 and t5 are apart in the input but share one group.
    const QList<TaskWithContext> tasks{task("t1", std::nullopt, QString("w")), task("t2", std::nullopt, QString("b")),
                                       task("t3", std::nullopt),  // no note at all
                                       task("t4", std::nullopt, QString("gone")), task("t5", std::nullopt, QString("w")),
                                       task("t6", std::nullopt, QString("a"))};
    const QList<TaskGroup> groups = TaskLists::groupByProject(tasks, projects, "Inbox");
    QStringList names;
    // Puts heading and task ids into one string, so the check below covers the group order, the
    // headings and the order inside each group.
    for (const auto& g : groups) names << g.name + ":" + ids(g.tasks).join(',');
    // Upper case sorts before lower case; a missing project is headed Inbox and sorts as "".
    EXPECT_EQ(names, (QStringList{"Inbox:t3", "Inbox:t4", "Zoo:t2", "alpha:t6", "work:t1,t5"}));
    // The fallback colour for a group without a project, the same one an unreadable colour gets.
    EXPECT_EQ(groups[0].color, 0xFF00D4FFu);
    EXPECT_EQ(groups[2].color, 0xFF00D4FFu);  // unreadable colour text
    // The text #22C55E becomes a number with full opacity in the top byte.
    EXPECT_EQ(groups[4].color, 0xFF22C55Eu);
}

TEST(TaskLists, DateTextsAndTones) {
    const L10n en = lookupL10n("en");
    const QString t = "Today", tm = "Tomorrow", o = "Overdue", y = "Yesterday";
    // Midnight on 16 June is only ten hours after now, yet already tomorrow. 23:59 on 14 June
    // reads Overdue rather than Yesterday, and 22 June, beyond tomorrow, falls back to the written
    // date. No due date gives an empty text and the neutral tone.
    struct Case {
        std::optional<QDateTime> due;
        QString text;
        TaskLists::DueTone tone;
    } cases[] = {
        {std::nullopt, "", TaskLists::DueTone::neutral},
        {now.addSecs(3600), t, TaskLists::DueTone::today},
        {QDateTime(QDate(2025, 6, 16), QTime(0, 0)), tm, TaskLists::DueTone::neutral},
        {QDateTime(QDate(2025, 6, 14), QTime(23, 59)), o, TaskLists::DueTone::overdue},
        {QDateTime(QDate(2025, 6, 22), QTime(9, 0)), "6/22/2025", TaskLists::DueTone::neutral},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TaskLists::dueDateText(c.due, now, en), c.text);
        EXPECT_EQ(TaskLists::dueTone(c.due, now), c.tone);
    }
    EXPECT_EQ(TaskLists::completedDateText(now.addSecs(-7200), now, en), t);
    // A completion on the previous date reads Yesterday, where a due date on that day reads
    // Overdue.
    EXPECT_EQ(TaskLists::completedDateText(now.addDays(-1), now, en), y);
    // A later day reads as the interface's language writes a date.
    const QDateTime later(QDate(2025, 3, 5), QTime(1, 0));
    // Day and month are both single digits, which brings out the padding: French pads both, Polish
    // only the month, the others neither.
    const struct {
        const char* language;
        const char* text;
    } days[] = {{"en", "3/5/2025"}, {"fr", "05/03/2025"}, {"ja", "2025/3/5"}, {"de", "5.3.2025"}, {"pl", "5.03.2025"}};
    for (const auto& d : days) {
        EXPECT_EQ(TaskLists::completedDateText(later, now, lookupL10n(d.language)), QString::fromUtf8(d.text)) << d.language;
        // A due date in March 2025 would read Overdue, so the date moves to 5 March 2026, after
        // now; only the year differs in the expected text.
        EXPECT_EQ(TaskLists::dueDateText(later.addYears(1), now, lookupL10n(d.language)),
                  QString::fromUtf8(d.text).replace("2025", "2026")) << d.language;
    }
}

// Totals by hand: 61000 + 2500 + 0 = 63500 ms over three notes. The sealed note's 99000 ms are
// missing because it is left out whole, not just its text.
TEST(DailyDigest, CountsDurationsAndLeavesSealedNotesOut) {
    auto note = [](const QString& id, qint64 ms, std::optional<QString> transcript, std::optional<QString> summary) {
        VoiceNote n;
        n.id = id;
        n.duration = std::chrono::milliseconds(ms);
        n.transcript = transcript;
        n.summary = summary;
        return n;
    };
    VoiceNote sealed = note("sealed", 99000, QString("QU_ENC:abc:def"), std::nullopt);
    // Empty texts count as absent: "b" has an empty transcript and "c" an empty summary, so a and
    // c are transcribed and only a is summarized.
    const DigestData d = DigestData::from({note("a", 61000, QString("words"), QString("sum")),
                                           note("b", 2500, QString(""), std::nullopt), sealed,
                                           note("c", 0, QString("more"), QString(""))},
                                          {Task{}, Task{}});
    EXPECT_EQ(d.notesCount(), 3);
    EXPECT_EQ(d.tasksCount(), 2);
    EXPECT_EQ(d.totalDurationMs, 63500);
    EXPECT_EQ(d.transcribedCount, 2);
    EXPECT_EQ(d.summarizedCount, 1);

    // The length in the language's narrow units.
    const struct {
        // Part seconds are cut, not rounded: 59999 ms is 59s. From a minute on no seconds are
        // shown, but a full hour keeps its zero minutes, 1h 0m.
        qint64 milliseconds;
        const char* language;
        const char* expected;
    } lengths[] = {
        {59999, "en", "59s"}, {60000, "en", "1m"}, {3660000, "en", "1h 1m"}, {3600000, "en", "1h 0m"},
        {59999, "de", "59 Sek."}, {3660000, "de", "1 Std., 1 Min."}, {60000, "fr", "1min"},
        {3660000, "ru", "1 ч 1 мин"}, {3660000, "pl", "1 h i 1 min"}, {3660000, "zh", "1小时1分钟"},
    };
    for (const auto& l : lengths)
        EXPECT_EQ(DigestData::formatDuration(l.milliseconds, LocaleFormat(l.language)), QString::fromUtf8(l.expected))
            << l.language << " " << l.milliseconds;
    // The "+N" lines count what is left out, with the plural form the count takes.
    const L10n sk = lookupL10n("sk"), en = lookupL10n("en"), de = lookupL10n("de");
    // Five entries are shown, so the line is empty up to five and otherwise counts the total minus
    // five. Slovak has separate forms for 1, for 2 to 4 and for 5 upwards, hence the totals 6, 7
    // and 10.
    EXPECT_EQ(DigestData::moreTasksLine(5, sk), "");
    EXPECT_EQ(DigestData::moreTasksLine(7, sk), QString::fromUtf8("+2 ďalšie úlohy"));
    EXPECT_EQ(DigestData::moreTasksLine(10, sk), QString::fromUtf8("+5 ďalších úloh"));
    EXPECT_EQ(DigestData::moreNotesLine(6, sk), QString::fromUtf8("+1 ďalšia poznámka"));
    EXPECT_EQ(DigestData::moreNotesLine(6, en), "+1 more note");
    EXPECT_EQ(DigestData::moreTasksLine(8, de), "+3 weitere Aufgaben");

    // Unlike the task lists, the digest words a due date on the previous day as Yesterday, not
    // Overdue.
    EXPECT_EQ(DigestData::dueDateText(now.addDays(-1), now, sk), QString::fromUtf8("Včera"));
    EXPECT_EQ(DigestData::dueDateText(now.addDays(1), now, sk), "Zajtra");
    // Thirteen hours back is 01:00 on the same date, so still today.
    EXPECT_EQ(DigestData::dueDateText(now.addSecs(-13 * 3600), now, sk), "Dnes");
    EXPECT_EQ(DigestData::dueDateText(now.addDays(1), now, en), "Tomorrow");
    EXPECT_EQ(DigestData::dueDateText(now.addDays(-1), now, de), "Gestern");
    // Other days are written without the year, in each language's order and padding.
    EXPECT_EQ(DigestData::dueDateText(QDateTime(QDate(2025, 3, 5), QTime(8, 0)), now, en), "3/5");
    EXPECT_EQ(DigestData::dueDateText(QDateTime(QDate(2025, 3, 5), QTime(8, 0)), now, de), "5.3.");
    EXPECT_EQ(DigestData::dueDateText(QDateTime(QDate(2025, 3, 5), QTime(8, 0)), now, lookupL10n("fr")), "05/03");
}

// 29 March 2026 has 23 hours in Bratislava and 25 October 2026 has 25: "tomorrow" and
// "yesterday" are the next and the previous date, not 86,400 s away.
TEST(TaskLists, DaysAreCalendarDaysAcrossAChangeOfTheClocks) {
    LocalZone zone("Europe/Bratislava");
    const QTimeZone local("Europe/Bratislava");
    // Stops the test when the system does not know the zone, since the rows below would then prove
    // nothing.
    ASSERT_TRUE(local.isValid());
    const auto at = [&](int month, int day, int hour, int minute) {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute), local);
    };
    // German writes a date as day.month.year without leading zeros.
    const L10n de = lookupL10n("de");
    const QString t = de.today(), tm = de.tomorrow(), o = de.overdue(), y = de.yesterday();
    // The last row is 25 h 5 min ahead, which whole days of 86,400 s would call one day, but it is
    // two dates on and gets the written date. The row before it is only forty minutes past, yet
    // overdue because midnight lies between.
    const struct {
        QDateTime now, due;
        QString dueText;
    } dues[] = {
        {at(3, 29, 10, 0), at(3, 30, 0, 30), tm},   // the short day: tomorrow begins 23 h after its midnight
        {at(3, 29, 10, 0), at(3, 30, 23, 59), tm},
        {at(3, 28, 22, 0), at(3, 29, 23, 30), tm},  // tomorrow is the short day
        {at(10, 25, 10, 0), at(10, 25, 23, 30), t},  // the long day's last half hour is still today
        {at(10, 25, 10, 0), at(10, 26, 0, 10), tm},
        {at(10, 26, 0, 30), at(10, 25, 23, 50), o},
        {at(3, 29, 23, 0), at(3, 31, 0, 5), "31.3.2026"},
    };
    for (const auto& c : dues) {
        // Several rows expect the same word, so a failure message needs both moments to tell which
        // row it was.
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString() + " " + c.due.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(TaskLists::dueDateText(c.due, c.now, de), c.dueText);
    }
    // The last row lies 24 h 31 min back, but two dates, so it is no longer Yesterday.
    const struct {
        QDateTime now, completed;
        QString text;
    } completions[] = {
        {at(3, 30, 9, 0), at(3, 29, 0, 30), y},   // yesterday was the short day
        {at(3, 30, 0, 10), at(3, 29, 23, 50), y},
        {at(10, 26, 9, 0), at(10, 25, 0, 15), y},  // yesterday was the long day
        {at(10, 26, 0, 30), at(10, 26, 0, 1), t},
        {at(10, 27, 0, 30), at(10, 25, 23, 59), "25.10.2026"},
    };
    for (const auto& c : completions) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString() + " " + c.completed.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(TaskLists::completedDateText(c.completed, c.now, de), c.text);
    }
    // A task due late on the long day is not overdue until the date changes.
    const TaskLists lists = TaskLists::split({task("late", at(10, 25, 23, 30))}, at(10, 25, 23, 45));
    // The task is fifteen minutes past its due time here and still pending.
    EXPECT_EQ(ids(lists.pending), QStringList{"late"});
}

TEST(DailyDigest, EveryOpenTaskIsListedWhateverItsDueDate) {
    LocalZone zone("Europe/Bratislava");
    const QTimeZone local("Europe/Bratislava");
    const QDateTime evening(QDate(2026, 10, 25), QTime(21, 0), local);
    Task overdue, undated, lateToday, tomorrow, nextWeek;
    overdue.title = "overdue";
    // addDays keeps the clock time, so this is 21:00 on 23 October although the clocks change in
    // between.
    overdue.dueDate = evening.addDays(-2);
    undated.title = "undated";
    lateToday.title = "late today";
    lateToday.dueDate = QDateTime(QDate(2026, 10, 25), QTime(23, 50), local);
    tomorrow.title = "tomorrow";
    tomorrow.dueDate = QDateTime(QDate(2026, 10, 26), QTime(0, 10), local);  // within 86,400 s, but tomorrow
    nextWeek.title = "next week";
    nextWeek.dueDate = evening.addDays(7);
    // In the store's order: undated first, then by due date.
    const DigestData d = DigestData::from({}, {undated, overdue, lateToday, tomorrow, nextWeek});
    // No due date keeps a task out, neither one long past nor one a week ahead.
    EXPECT_EQ(d.tasksCount(), 5);
    QStringList listed;
    for (const Task& task : d.pendingTasks) listed << task.title;
    EXPECT_EQ(listed, (QStringList{"undated", "overdue", "late today", "tomorrow", "next week"}));
    const L10n sk = lookupL10n("sk");
    EXPECT_EQ(DigestData::dueDateText(*lateToday.dueDate, evening, sk), "Dnes");
    EXPECT_EQ(DigestData::dueDateText(*tomorrow.dueDate, evening, sk), "Zajtra");
    EXPECT_EQ(DigestData::dueDateText(*nextWeek.dueDate, evening, sk), "1. 11.");
    // Eighteen hours before the evening is 03:00 on 25 October, after the clocks went back. The
    // due time is 27.5 hours earlier but on the previous date.
    EXPECT_EQ(DigestData::dueDateText(QDateTime(QDate(2026, 10, 24), QTime(0, 30), local), evening.addSecs(-18 * 3600), sk),
              QString::fromUtf8("Včera"));
}

}  // namespace
}  // namespace quillora::test
