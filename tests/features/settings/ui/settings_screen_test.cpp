// The settings page shows the controller's state and drives it: typed keys become
// unsaved edits, Save stores them, a switch writes its setting.
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include "core/services/settings/settings_test_fixture.h"
#include "features/settings/controllers/settings_controller.h"
#include "support/qml_page_view.h"

namespace quillora::test {

namespace {

class SettingsScreenTest : public SettingsTest {
protected:
    void SetUp() override {
        QSignalSpy loaded(&controller, &SettingsController::loadFinished);
        ASSERT_TRUE(loaded.wait(5000));
        const QString error = page.show(QUrl(QStringLiteral("qrc:/features/settings/screens/settings_screen.qml")),
                                        {{"controller", QVariant::fromValue<QObject*>(&controller)}});
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    QQuickItem* item(const char* name) {
        QQuickItem* found = page.item(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(QQuickItem* target) { page.click(target); }
    QString row(const char* key) { return rawRow(QString::fromLatin1(key)).value_or(QStringLiteral("<none>")); }

    SettingsController controller{*settings};
    QmlPageView page{700, 900};
};

}  // namespace

TEST_F(SettingsScreenTest, ShowsTheStateAndSavesTypedKeys) {
    QQuickItem* groq = item("settingsKey_groqKey");
    QQuickItem* save = item("settingsSave");
    ASSERT_TRUE(groq && save);
    EXPECT_FALSE(save->property("enabled").toBool());
    EXPECT_EQ(groq->property("echoMode").toInt(), 2) << "keys are hidden by default";

    click(groq);
    for (char c : std::string("gsk-typed")) QTest::keyClick(&page.view(), c);
    EXPECT_EQ(controller.state().groqKey, "gsk-typed");
    EXPECT_TRUE(controller.hasUnsavedChanges());
    EXPECT_TRUE(save->property("enabled").toBool());

    click(item("settingsDiscard"));
    EXPECT_EQ(groq->property("text").toString(), "") << "a discard shows the saved key again";
    EXPECT_FALSE(controller.hasUnsavedChanges());
    click(groq);
    for (char c : std::string("gsk-typed")) QTest::keyClick(&page.view(), c);
    EXPECT_EQ(groq->property("text").toString(), "gsk-typed");

    click(item("settingsShow_groqKey"));
    EXPECT_EQ(groq->property("echoMode").toInt(), 0);

    click(save);
    for (int i = 0; i < 500 && controller.hasUnsavedChanges(); ++i) QTest::qWait(10);
    EXPECT_FALSE(controller.hasUnsavedChanges());
    EXPECT_EQ(awaitTask(settings->getGroqApiKey()), QStringLiteral("gsk-typed"));
    EXPECT_FALSE(save->property("enabled").toBool());
}

TEST_F(SettingsScreenTest, SwitchingCopyOffTakesPasteWithIt) {
    QQuickItem* copy = item("settingsSwitch_quickNotesAutoCopy");
    QQuickItem* paste = item("settingsSwitch_desktopAutoPaste");
    ASSERT_TRUE(copy && paste);
    EXPECT_TRUE(copy->property("checked").toBool());
    EXPECT_TRUE(paste->property("checked").toBool());
    click(copy);
    EXPECT_FALSE(copy->property("checked").toBool());
    EXPECT_FALSE(paste->property("checked").toBool());
    for (int i = 0; i < 500 && row("desktop_auto_paste") != "false"; ++i) QTest::qWait(10);
    EXPECT_EQ(row("quick_notes_auto_copy"), "false");
    EXPECT_EQ(row("desktop_auto_paste"), "false");

    // Switching paste back on pulls the switch the user moved before.
    click(paste);
    EXPECT_TRUE(paste->property("checked").toBool());
    EXPECT_TRUE(copy->property("checked").toBool());
}

}  // namespace quillora::test
