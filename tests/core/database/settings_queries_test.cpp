/*
 * Exercises the key-value settings calls of the database: writing, reading, replacing and
 * deleting. Each call is awaited before the next, so the later reads see the earlier writes.
 */
#include <gtest/gtest.h>

#include "support/test_database.h"

namespace quillora::test {
namespace {

TEST(SettingsQueries, WriteReadReplaceAndDelete) {
    TestDatabase t;
    EXPECT_TRUE(awaitTask(t.db().getAllSettings()).isEmpty());
    EXPECT_EQ(awaitTask(t.db().getSetting("app_language")), std::nullopt);

    awaitTask(t.db().setSetting("app_language", "sk"));
    // Writing a key again replaces its value, so the count below stays at one row.
    awaitTask(t.db().setSetting("app_language", "de"));
    awaitTask(t.db().setSetting("auto_transcribe", "true"));
    EXPECT_EQ(awaitTask(t.db().getSetting("app_language")), "de");
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM app_settings WHERE key = 'app_language'")), 1);
    EXPECT_EQ(awaitTask(t.db().getAllSettings()),
              (QMap<QString, QString>{{"app_language", "de"}, {"auto_transcribe", "true"}}));

    awaitTask(t.db().deleteSetting("app_language"));
    // Deleting a key that does not exist is no error.
    awaitTask(t.db().deleteSetting("never_set"));
    EXPECT_EQ(awaitTask(t.db().getSetting("app_language")), std::nullopt);
    EXPECT_EQ(awaitTask(t.db().getAllSettings()).keys(), QStringList{"auto_transcribe"});
}

TEST(SettingsQueries, KeysAndValuesAreBoundNotInlined) {
    TestDatabase t;
    // Pasted into the statement, this key would end it and drop the table. Bound as a parameter it
    // is plain text and reads back unchanged.
    const QString key = "x'); DROP TABLE app_settings; --";
    const QString value = QString::fromUtf8("ä \"quoted\" 'single' ; \n second line");
    awaitTask(t.db().setSetting(key, value));
    EXPECT_EQ(awaitTask(t.db().getSetting(key)), value);
    EXPECT_EQ(awaitTask(t.db().getAllSettings()).size(), 1);
}

TEST(SettingsQueries, AnEmptyValueIsStoredAsGiven) {
    TestDatabase t;
    awaitTask(t.db().setSetting("k", ""));
    // An optional holding an empty string differs from nullopt, which stands for a key that is not
    // set.
    EXPECT_EQ(awaitTask(t.db().getSetting("k")), QString(""));
}

}  // namespace
}  // namespace quillora::test
