// The screens' view of the state, and the undoing of one failed change.
#include "features/settings/state/settings_state.h"

#include <gtest/gtest.h>

namespace quillora::test {

// Checks the settings state as a plain value, without a page or a database: how it is handed to
// the screens as a map, how one failed change is taken back, and when it counts as unsaved. The
// map's size is fixed here, so a field added to the map also needs a new number in this test.
TEST(SettingsStateTest, TheScreensSeeEveryFieldByName) {
    SettingsState state{};
    state.selectedWhisperModel = QStringLiteral("small");
    state.taskReminderTime = TimeOfDay{7, 30};
    const QVariantMap map = state.toVariantMap();
    EXPECT_EQ(map.size(), 71) << "70 fields and hasUnsavedChanges";
    EXPECT_EQ(map.value("isLoading"), true);
    EXPECT_EQ(map.value("selectedProvider"), "elevenlabs");
    EXPECT_EQ(map.value("selectedWhisperModel"), "small");
    EXPECT_FALSE(map.value("selectedAppLanguage").isValid()) << "none is an invalid value";
    // A time of day has no plain value of its own in the map, so it becomes a nested map with its
    // two parts.
    EXPECT_EQ(map.value("taskReminderTime"), (QVariantMap{{"hour", 7}, {"minute", 30}}));
    EXPECT_EQ(map.value("error"), QVariant());
}

TEST(SettingsStateTest, UndoingAChangeTable) {
    // One setter that fails after something else may have happened. A field goes back only if the
    // setter changed it and it still holds the setter's value. With numSpeakers set to 2 and then
    // to 3 meanwhile, the current 3 no longer matches the setter's 2, so 3 stays.
    struct Case {
        const char* name;
        std::function<void(SettingsState&)> change;   // the failed setter's change
        std::function<void(SettingsState&)> meanwhile; // what happened before it failed
        std::function<bool(const SettingsState&)> expected;
    };
    const QList<Case> cases = {
        {"its own field goes back", [](auto& s) { s.autoTagging = true; }, [](auto&) {},
         [](const auto& s) { return !s.autoTagging; }},
        {"both fields of a pair go back",
         [](auto& s) { s.selectedAppLanguage = QStringLiteral("de"); s.originalAppLanguage = QStringLiteral("de"); },
         [](auto&) {}, [](const auto& s) { return !s.selectedAppLanguage && !s.originalAppLanguage; }},
        {"another field changed meanwhile stays", [](auto& s) { s.autoTagging = true; },
         [](auto& s) { s.summaryFirst = true; }, [](const auto& s) { return !s.autoTagging && s.summaryFirst; }},
        {"the same field changed again stays", [](auto& s) { s.numSpeakers = 2; },
         [](auto& s) { s.numSpeakers = 3; }, [](const auto& s) { return s.numSpeakers == 3; }},
        {"an edited key meanwhile stays", [](auto& s) { s.desktopAutoPaste = false; },
         [](auto& s) { s.groqKey = QStringLiteral("gsk"); },
         [](const auto& s) { return s.desktopAutoPaste && s.groqKey == QStringLiteral("gsk"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Three states take part: before the setter, after it, and the current one, which also
        // holds what happened meanwhile. They are made anew for each case, so no case sees
        // another's changes.
        const SettingsState before;
        SettingsState after = before;
        c.change(after);
        SettingsState current = after;
        c.meanwhile(current);
        // Comparing before with after tells which fields the setter touched; comparing after with
        // current tells which of them nobody has touched since.
        current.undoChange(before, after);
        EXPECT_TRUE(c.expected(current));
    }
}

TEST(SettingsStateTest, UnsavedChangesCompareTextsByContentAndNoneOnlyWithNone) {
    SettingsState state;
    state.isLoading = false;
    EXPECT_FALSE(state.hasUnsavedChanges());
    // The optional now holds a value, if an empty one, while the original still holds none. The
    // two therefore differ, and they match again once the original holds an empty text too.
    state.selectedAppLanguage = QString();
    EXPECT_TRUE(state.hasUnsavedChanges()) << "an empty code is not none";
    state.originalAppLanguage = QString();
    EXPECT_FALSE(state.hasUnsavedChanges());
    // The default provider is elevenlabs, so this differs from the original value left at its
    // default.
    state.selectedProvider = TranscriptionProvider::groq;
    EXPECT_TRUE(state.hasUnsavedChanges());
}

}  // namespace quillora::test
