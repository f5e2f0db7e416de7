/*
 * Checks that the key index and the time order of `LoopbackTable` stay right through appends,
 * replacements and removals. `row` builds the sample rows, and `runsFrom` turns the positions a
 * scan reports into row ids, so that expected runs can be written as names. The tests change a
 * table step by step, so later expectations depend on the positions that earlier writes left.
 */
#include "servers/loopback_table.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <limits>

using quillora::test::LoopbackTable;

namespace {

const QString stamp = QStringLiteral("server_updated_at");

QJsonObject row(const QString& id, const QString& at = {}) {
    QJsonObject r{{"id", id}, {"user_id", "alice"}};
    // Without a time the column is missing altogether, which is a different case from an
    // unreadable text.
    if (!at.isEmpty()) r.insert(stamp, at);
    return r;
}

qint64 ms(const char* at) { return QDateTime::fromString(QString::fromLatin1(at), Qt::ISODateWithMs).toMSecsSinceEpoch(); }

// The runs a scan from `from` visits, as lists of row ids.
QList<QStringList> runsFrom(const LoopbackTable& table, qint64 from, int most = 100) {
    QList<QStringList> runs;
    table.scanFrom(from, [&](const QList<qsizetype>& run) {
        QStringList ids;
        for (const qsizetype i : run) ids << table.rows()[i].value("id").toString();
        runs << ids;
        // Returning false asks the scan to stop. With `most` at 1 the first run is recorded, 1 < 1
        // is false, and no second run may follow.
        return runs.size() < most;
    });
    return runs;
}

TEST(LoopbackTable, TheKeyIndexFollowsEveryWrite) {
    // Both columns form the key. `row` always sets the user to "alice", so the lookup with "bob"
    // below must miss although its id exists.
    LoopbackTable table({"user_id", "id"}, {});
    table.append(row("a"));
    table.append(row("b"));
    table.append(row("c"));
    EXPECT_EQ(table.find(row("b")), 1);
    EXPECT_EQ(table.find(QJsonObject{{"id", "b"}}), -1) << "a row without every key column matches none";
    EXPECT_EQ(table.find(QJsonObject{{"id", "b"}, {"user_id", "bob"}}), -1);

    table.replace(1, row("b2"));
    EXPECT_EQ(table.find(row("b")), -1) << "the old key still finds the replaced row";
    EXPECT_EQ(table.find(row("b2")), 1);

    // Removing position 0 moves "b2" from 1 to 0 and "c" from 2 to 1, so the index has to be
    // brought up to date for the rows that stay.
    EXPECT_EQ(table.removeIf([](const QJsonObject& r) { return r.value("id") == "a"; }), 1);
    EXPECT_EQ(table.find(row("a")), -1);
    EXPECT_EQ(table.find(row("b2")), 0) << "positions after a removal are stale";
    EXPECT_EQ(table.find(row("c")), 1);

    // The text "1" and the number 1 are different keys.
    LoopbackTable numbers({"id"}, {});
    numbers.append(QJsonObject{{"id", "1"}});
    EXPECT_EQ(numbers.find(QJsonObject{{"id", 1}}), -1);
    numbers.append(QJsonObject{{"id", 1}});
    EXPECT_EQ(numbers.find(QJsonObject{{"id", 1}}), 1);
    EXPECT_EQ(numbers.find(QJsonObject{{"id", "1"}}), 0);
}

TEST(LoopbackTable, AScanVisitsRunsOfEqualTimesInOrderFromItsStart) {
    LoopbackTable table({"id"}, stamp);
    table.append(row("late", "2026-03-01T10:00:03.000Z"));
    // This time and that of "first-b" are one instant in two spellings. They must share a run,
    // which comparing the texts would not give.
    table.append(row("first-a", "2026-03-01T10:00:01.000+00:00"));
    table.append(row("middle", "2026-03-01T10:00:02.000Z"));
    table.append(row("first-b", "2026-03-01T10:00:01Z"));  // the same instant, written otherwise
    EXPECT_TRUE(table.fullyOrdered());

    using Runs = QList<QStringList>;
    // The smallest qint64 lies before any time, so the scan visits every row that has one.
    EXPECT_EQ(runsFrom(table, std::numeric_limits<qint64>::min()),
              (Runs{{"first-a", "first-b"}, {"middle"}, {"late"}}));
    // One millisecond after the first run skips it, while the next line starts exactly at "middle"
    // and must include it.
    EXPECT_EQ(runsFrom(table, ms("2026-03-01T10:00:01.001Z")), (Runs{{"middle"}, {"late"}}));
    EXPECT_EQ(runsFrom(table, ms("2026-03-01T10:00:02.000Z")), (Runs{{"middle"}, {"late"}}));
    EXPECT_EQ(runsFrom(table, ms("2026-03-01T10:00:04.000Z")), Runs{});
    EXPECT_EQ(runsFrom(table, std::numeric_limits<qint64>::min(), 1), (Runs{{"first-a", "first-b"}}))
        << "the scan goes on after its visitor has had enough";

    // A row written again moves to its new time, and is nowhere at its old one.
    table.replace(1, row("first-a", "2026-03-01T10:00:09.000Z"));
    // "first-a" went from second 1 to second 9, so it leaves its old run to "first-b" and comes
    // last.
    EXPECT_EQ(runsFrom(table, std::numeric_limits<qint64>::min()),
              (Runs{{"first-b"}, {"middle"}, {"late"}, {"first-a"}}));
    // Within a run the rows keep the order they were first written in.
    table.replace(0, row("late", "2026-03-01T10:00:02.000Z"));
    // "late" joins the run of "middle" after it but is listed first, because it holds position 0
    // and "middle" position 2.
    EXPECT_EQ(runsFrom(table, ms("2026-03-01T10:00:02.000Z")), (Runs{{"late", "middle"}, {"first-a"}}));
}

TEST(LoopbackTable, ARowWithoutAReadableTimeLeavesTheTableNotFullyOrdered) {
    LoopbackTable table({"id"}, stamp);
    table.append(row("stamped", "2026-03-01T10:00:00.000Z"));
    table.append(row("none"));
    table.append(row("damaged", "yesterday"));
    // One row lacks the column and another has text that is no time. Either is enough to deny full
    // order, and the scan leaves both out.
    EXPECT_FALSE(table.fullyOrdered());
    EXPECT_EQ(runsFrom(table, std::numeric_limits<qint64>::min()), QList<QStringList>{{"stamped"}});

    table.replace(1, row("none", "2026-03-01T10:00:01.000Z"));
    // Repairing one of the two bad rows is not enough; the answer may change only when the last
    // one is gone.
    EXPECT_FALSE(table.fullyOrdered());
    table.removeIf([](const QJsonObject& r) { return r.value("id") == "damaged"; });
    EXPECT_TRUE(table.fullyOrdered());
    EXPECT_EQ(runsFrom(table, std::numeric_limits<qint64>::min()), (QList<QStringList>{{"stamped"}, {"none"}}));

    // A replacement can also take a readable time away, so the table must not stay ordered from
    // before.
    table.replace(0, row("stamped", "not a time"));
    EXPECT_FALSE(table.fullyOrdered());
    EXPECT_FALSE(LoopbackTable({"id"}, {}).fullyOrdered()) << "a table without a time column is never ordered";
}

}  // namespace
