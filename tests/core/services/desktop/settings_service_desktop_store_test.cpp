// The desktop switches over the application's settings service and its database: what a
// fresh store reads, what a write leaves in the table, what the settings screen's getters
// and a second start then read.
#include <gtest/gtest.h>

#include "core/services/desktop/settings_service_desktop_store.h"
#include "core/services/settings/settings_test_fixture.h"

namespace quillora::test {
namespace {

struct DesktopKey {
    const char* key;
    const char* whenAbsent;  // what a fresh store reads
    const char* ofYes;       // what a row holding "yes" reads
};

// Copying and pasting are on unless switched off; the other switches only when switched on.
const DesktopKey kKeys[] = {
    {"quick_notes_auto_copy", "true", "true"},     {"desktop_auto_paste", "true", "true"},
    {"desktop_sound_notification", "false", "false"}, {"desktop_light_icons", "false", "false"},
    {"desktop_tag_audio_events", "false", "false"}, {"tray_hint_shown", "false", "false"},
};

class DesktopStoreTest : public SettingsTest {
protected:
    std::optional<QString> read(const QString& key) {
        SettingsServiceDesktopStore store(*settings);
        return awaitTask(store.readSetting(key));
    }
    void write(const QString& key, const QString& value) {
        SettingsServiceDesktopStore store(*settings);
        awaitTask(store.writeSetting(key, value));
    }
};

TEST_F(DesktopStoreTest, FreshStoreReadsEachKeysDefault) {
    for (const DesktopKey& k : kKeys) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(read(k.key), std::optional<QString>(k.whenAbsent));
        EXPECT_FALSE(rawRow(k.key)) << "reading must not write a row";
    }
}

TEST_F(DesktopStoreTest, WritesRoundTripThroughTheTableAndSurviveARestart) {
    for (const DesktopKey& k : kKeys) {
        // The value opposite to the default, then back, so both texts are exercised.
        const QString flipped = QString::fromLatin1(k.whenAbsent) == "true" ? "false" : "true";
        for (const QString& value : {flipped, QString::fromLatin1(k.whenAbsent)}) {
            SCOPED_TRACE(std::string(k.key) + " = " + value.toStdString());
            write(k.key, value);
            EXPECT_EQ(rawRow(k.key), std::optional<QString>(value));
            EXPECT_EQ(read(k.key), std::optional<QString>(value));
            reopen();
            EXPECT_EQ(read(k.key), std::optional<QString>(value));
        }
    }
}

TEST_F(DesktopStoreTest, StoredTextOtherThanTrueOrFalseReadsAsTheKeysRule) {
    for (const DesktopKey& k : kKeys) {
        SCOPED_TRACE(k.key);
        putRawRow(k.key, QStringLiteral("yes"));
        EXPECT_EQ(read(k.key), std::optional<QString>(k.ofYes));
    }
}

TEST_F(DesktopStoreTest, AnythingButTrueIsStoredAsFalse) {
    write(QStringLiteral("desktop_sound_notification"), QStringLiteral("TRUE"));
    EXPECT_EQ(rawRow(QStringLiteral("desktop_sound_notification")), std::optional<QString>("false"));
    write(QStringLiteral("quick_notes_auto_copy"), QString());
    EXPECT_EQ(rawRow(QStringLiteral("quick_notes_auto_copy")), std::optional<QString>("false"));
}

// The tray menu and the settings screen share one store: a switch flipped in the tray is
// what the settings screen's getters read, and the other way round.
TEST_F(DesktopStoreTest, TrayAndSettingsScreenSeeEachOthersWrites) {
    write(QStringLiteral("quick_notes_auto_copy"), QStringLiteral("false"));
    write(QStringLiteral("desktop_auto_paste"), QStringLiteral("false"));
    EXPECT_FALSE(awaitTask(settings->getQuickNotesAutoCopy()));
    EXPECT_FALSE(awaitTask(settings->getDesktopAutoPaste()));

    awaitTask(settings->setQuickNotesAutoCopy(true));
    awaitTask(settings->setBoolSetting(QStringLiteral("desktop_light_icons"), true));
    EXPECT_EQ(read(QStringLiteral("quick_notes_auto_copy")), std::optional<QString>("true"));
    EXPECT_EQ(read(QStringLiteral("desktop_light_icons")), std::optional<QString>("true"));
    EXPECT_EQ(read(QStringLiteral("desktop_auto_paste")), std::optional<QString>("false"));
}

}  // namespace
}  // namespace quillora::test
