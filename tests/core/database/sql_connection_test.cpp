#include <gtest/gtest.h>

#include <stdexcept>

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

}  // namespace
}  // namespace quillora::test
