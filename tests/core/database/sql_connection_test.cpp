#include <gtest/gtest.h>

#include <stdexcept>

#include "core/database/database_exception.h"
#include "support/test_database.h"

namespace quillora::test {
namespace {

qint64 count(TestDatabase& t) { return fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM sync_meta")); }

void put(const SqlConnection& c, const char* key) {
    c.execute(QStringLiteral("INSERT INTO sync_meta (key, value) VALUES (?, 'v')"), {QString::fromLatin1(key)});
}

TEST(SqlConnectionTest, ATransactionInsideATransactionStandsOrFallsOnItsOwn) {
    TestDatabase t;
    // The inner work fails and is caught: only its own writes go, the outer ones commit.
    t.sync([](const SqlConnection& c) {
        c.transaction([&] {
            put(c, "outer");
            try {
                c.transaction([&] {
                    put(c, "inner");
                    throw std::runtime_error("inner fails");
                });
            } catch (const std::runtime_error&) {
            }
            c.transaction([&] { put(c, "second inner"); });
        });
    });
    EXPECT_EQ(count(t), 2);
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM sync_meta WHERE key = 'inner'"), SqlValue(qint64(0)));

    // The outer work fails after an inner one succeeded: nothing of either stays.
    EXPECT_THROW(t.sync([](const SqlConnection& c) {
        c.transaction([&] {
            c.transaction([&] { put(c, "inner kept?"); });
            throw std::runtime_error("outer fails");
        });
    }),
                 std::runtime_error);
    EXPECT_EQ(count(t), 2);
    // The connection is usable afterwards, outside any transaction.
    t.sync([](const SqlConnection& c) { c.transaction([&] { put(c, "after"); }); });
    EXPECT_EQ(count(t), 3);
}

TEST(SqlConnectionTest, AReusedStatementRunsWithEachCallsValuesAndHoldsNothingBetweenCalls) {
    TestDatabase t;
    t.sync([](const SqlConnection& c) {
        const QString insert = QStringLiteral("INSERT INTO sync_meta (key, value) VALUES (?, ?)");
        const QString read = QStringLiteral("SELECT value FROM sync_meta WHERE key >= ? ORDER BY key");
        for (const char* key : {"a", "b", "c"}) EXPECT_EQ(c.executeReused(insert, {QString::fromLatin1(key), QString::fromLatin1(key) + "!"}), 1);
        EXPECT_EQ(c.scalarReused(read, {QStringLiteral("b")}), SqlValue(QStringLiteral("b!")));
        EXPECT_EQ(c.scalarReused(read, {QStringLiteral("a")}), SqlValue(QStringLiteral("a!")));
        EXPECT_EQ(c.scalarReused(read, {QStringLiteral("z")}), std::nullopt);
        // A call that fails leaves the statement usable, without the failed call's values.
        EXPECT_THROW(c.executeReused(insert, {QStringLiteral("a"), QStringLiteral("again")}), DatabaseException);
        EXPECT_EQ(c.executeReused(insert, {QStringLiteral("d"), QStringLiteral("d!")}), 1);
        // A call with fewer values does not reuse those of the call before.
        EXPECT_EQ(c.executeReused(insert, {QStringLiteral("e")}), 1);
        EXPECT_TRUE(isNull(*c.scalarReused(read, {QStringLiteral("e")})));
        // A read that stopped after its first row is not left open: a kept statement that
        // was still reading would lock the table against being dropped.
        c.execute(QStringLiteral("CREATE TABLE scratch (x)"));
        c.execute(QStringLiteral("INSERT INTO scratch VALUES (1), (2)"));
        EXPECT_EQ(c.scalarReused(QStringLiteral("SELECT x FROM scratch ORDER BY x"), {}), SqlValue(qint64(1)));
        EXPECT_NO_THROW(c.execute(QStringLiteral("DROP TABLE scratch")));
    });
    EXPECT_EQ(count(t), 5);
}

}  // namespace
}  // namespace quillora::test
