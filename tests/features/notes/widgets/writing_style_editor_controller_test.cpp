// Creating, changing and deleting a custom writing style through its editor.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "core/notes/repositories/writing_style_repository.h"
#include "features/notes/widgets/writing_style_editor_controller.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

namespace quillora::test {

namespace {

// Drives the editor's controller against a repository on a test database. Each test sets the
// fields as properties by name, awaits the save or delete, and then reads the stored rows back. A
// controller built from the repository alone creates a style, while one that is also given a style
// edits it. The database is declared before the repository because the repository is constructed
// from it.
class WritingStyleEditorTest : public ::testing::Test {
protected:
    std::optional<WritingStyle> byName(const QString& name) {
        // Reads the list anew at each call, so a test sees what was stored and not what the editor
        // still holds.
        for (const WritingStyle& s : TaskWaiter::wait(styles.getStylesForPicker()))
            if (s.name == name) return s;
        return std::nullopt;
    }
    TestDatabase t;
    WritingStyleRepository styles{t.db()};
};

TEST_F(WritingStyleEditorTest, BlankNameOrInstructionsAreRefusedSilently) {
    WritingStyleEditorController editor(styles);
    QSignalSpy finished(&editor, &WritingStyleEditorController::finished);
    const int before = TaskWaiter::wait(styles.getStylesForPicker()).size();
    // One field is blank and the other filled in each pair, so either blank alone must be enough
    // to refuse the save.
    for (const auto& [name, prompt] : {std::pair{"   ", "Be brief"}, std::pair{"Crisp", "  "}}) {
        editor.setProperty("name", name);
        editor.setProperty("stylePrompt", prompt);
        EXPECT_FALSE(TaskWaiter::wait(editor.saveAsync()));
    }
    EXPECT_EQ(finished.count(), 0);
    // Compared with the count taken before, so the test holds whatever rows the database starts
    // with.
    EXPECT_EQ(TaskWaiter::wait(styles.getStylesForPicker()).size(), before);
}

TEST_F(WritingStyleEditorTest, ANewStyleIsStoredTrimmedWithTheDefaultIcon) {
    WritingStyleEditorController editor(styles);
    EXPECT_EQ(editor.icons().size(), 16);
    EXPECT_EQ(editor.languages().size(), 15);
    editor.setProperty("name", "  Crisp ");
    editor.setProperty("stylePrompt", " Be brief ");
    // Spaces alone count as no context: the stored value is absent, not an empty string.
    editor.setProperty("contextText", "   ");
    QSignalSpy finished(&editor, &WritingStyleEditorController::finished);
    QSignalSpy saved(&editor, &WritingStyleEditorController::saved);
    ASSERT_TRUE(TaskWaiter::wait(editor.saveAsync()));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(saved.count(), 1);
    const auto stored = byName("Crisp");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->stylePrompt, "Be brief");
    EXPECT_EQ(stored->icon, QString::fromUtf8("✍️"));
    EXPECT_FALSE(stored->contextText.has_value());
    EXPECT_FALSE(stored->outputLanguage.has_value());
    EXPECT_FALSE(stored->isBuiltIn);
}

TEST_F(WritingStyleEditorTest, EditingClearsContextAndLanguageAndDeletingRemovesTheStyle) {
    // Created with both a context and a language, so that clearing them below is a visible change.
    const WritingStyle created =
        TaskWaiter::wait(styles.createCustomStyle("Formal", "Be formal", "💼", QString("Dear Sir"), QString("de")));
    WritingStyleEditorController editor(styles, created);
    EXPECT_TRUE(editor.canDelete());
    EXPECT_EQ(editor.property("outputLanguage").toString(), "de");
    // An empty string is how the editor says "none"; both fields come back without a value.
    editor.setProperty("contextText", "");
    editor.setProperty("outputLanguage", "");
    ASSERT_TRUE(TaskWaiter::wait(editor.saveAsync()));
    const auto edited = byName("Formal");
    ASSERT_TRUE(edited.has_value());
    EXPECT_FALSE(edited->contextText.has_value());
    EXPECT_FALSE(edited->outputLanguage.has_value());
    EXPECT_EQ(edited->icon, QString::fromUtf8("💼"));

    ASSERT_TRUE(TaskWaiter::wait(editor.deleteAsync()));
    EXPECT_FALSE(byName("Formal").has_value());
}

TEST_F(WritingStyleEditorTest, ABuiltInStyleCannotBeDeleted) {
    // Built in memory and never stored: the flag, not a row in the database, marks it as built in.
    WritingStyle builtIn;
    builtIn.id = "builtin-x";
    builtIn.name = "Built";
    builtIn.isBuiltIn = true;
    WritingStyleEditorController editor(styles, builtIn);
    EXPECT_FALSE(editor.canDelete());
    EXPECT_FALSE(TaskWaiter::wait(editor.deleteAsync()));
}

}  // namespace

}  // namespace quillora::test
