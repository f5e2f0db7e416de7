// The active language: its choice, live switching and Qt's own translations.
#include "l10n/l10n_scope.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include "l10n_fixtures.h"

#include <gtest/gtest.h>
#include <memory>

namespace quillora::test {
namespace {

// The list is read in order of preference and the first language with a catalogue wins, even if a
// later one is supported too: pt-BR gives pt although de follows. Region parts are ignored, and
// both "-" and "_" are accepted as separators.
TEST(L10nScopeTest, DeviceLocaleIsTheFirstSupportedPreference) {
    EXPECT_EQ(L10nScope::resolveDeviceLocale({"pt-BR", "de-DE"}), "pt");
    EXPECT_EQ(L10nScope::resolveDeviceLocale({"fi-FI", "nb", "sk_SK"}), "sk");
    // Neither entry has a catalogue, so the result is English, as it is for an empty list.
    EXPECT_EQ(L10nScope::resolveDeviceLocale({"fi-FI", "nb"}), "en");
    EXPECT_EQ(L10nScope::resolveDeviceLocale({}), "en");
}

TEST(L10nScopeTest, StartsInTheStoredLanguageElseTheSystems) {
    EXPECT_EQ(L10nScope("de").localeName(), "de");
    EXPECT_EQ(L10nScope("zh_Hant_TW").localeName(), "zh");
    // The machine's own languages are unknown here, so the expected value is worked out with the
    // same functions instead of being written down.
    const QString system = L10nScope::resolveDeviceLocale(L10nScope::systemLocales());
    EXPECT_EQ(L10nScope().localeName(), system);
    // A stored language without a catalogue counts as none stored.
    EXPECT_EQ(L10nScope("nb").localeName(), system);
}

TEST(L10nScopeTest, SwitchingAnnouncesTheChangeOnce) {
    L10nScope scope("en");
    QSignalSpy changed(&scope, &L10nScope::languageChanged);
    scope.setLocale("de");
    EXPECT_EQ(scope.localeName(), "de");
    EXPECT_EQ(scope.current().continueAnyway(), "Fortfahren");
    scope.setLocale("de_CH");  // same language: nothing changes
    // Counted before the last switch, because whether that one changes the language depends on the
    // system.
    EXPECT_EQ(changed.count(), 1);
    scope.setLocale("");  // back to the system's best match
    EXPECT_EQ(scope.localeName(), L10nScope::resolveDeviceLocale(L10nScope::systemLocales()));
}

TEST(L10nScopeTest, QtStockControlsFollowTheLanguage) {
    L10nScope scope("en");
    // translate() returns the source text when no installed translator knows it.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    scope.setLocale("de");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
    scope.setLocale("zh");  // Qt ships zh_CN only
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("取消"));
    // The German and Chinese translations must no longer answer after this, or the button would
    // keep a foreign label.
    scope.setLocale("en");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

TEST(L10nScopeTest, ViewsFindTheScopeOfTheirEngine) {
    QQmlEngine engine;
    L10nScope scope("ja");
    scope.attachTo(&engine);
    QQmlComponent component(&engine);
    component.setData("import QtQml\nQtObject { property string word: l10n.t.settings }", QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_EQ(L10n::of(object.get()).localeName(), "ja");
    // An object that belongs to no engine gets English, although a Japanese scope is alive.
    QObject outside;
    EXPECT_EQ(L10n::of(&outside).localeName(), "en");
}

TEST(L10nScopeTest, FormatTakesArraysObjectsAndBareValues) {
    L10nScope scope("en");
    EXPECT_EQ(scope.format("importComplete", QVariantList{3, 1}), "Imported 3, 1 failed");
    // QVariantMap sorts by key, so "failed" comes before "imported"; taking the values by position
    // would give "Imported 1, 3 failed". They have to be matched by name.
    EXPECT_EQ(scope.format("importComplete", QVariantMap{{"failed", 1}, {"imported", 3}}), "Imported 3, 1 failed");
    EXPECT_EQ(scope.format("deleteNotesMessage", 1), "Do you really want to delete 1 note?");
    EXPECT_EQ(scope.format("settings"), "Settings");
}

}  // namespace
}  // namespace quillora::test
