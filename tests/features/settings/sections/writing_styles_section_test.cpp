// The writing-styles group: built-in styles first, then the user's own, and the list read
// again only when the editor reports a change.
#include "features/settings/sections/writing_styles_section_controller.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "core/notes/repositories/writing_style_repository.h"
#include "features/notes/widgets/writing_style_editor_controller.h"
#include "l10n/l10n_scope.h"
#include "support/test_database.h"

namespace quillora::test {

namespace {

// Drives a real section controller over a test database, with no page on top, and reads the
// outcome from its list model and signals. The members are built in the order they stand:
// database, repository, controller, then the model tester. SetUp() stores the built-in styles but
// loads nothing, so a test that needs the list calls load() first. Changes written straight
// through the repository bypass the controller, which is how the tests tell a stored change from a
// listed one.
class WritingStylesSectionTest : public ::testing::Test {
protected:
    void SetUp() override { awaitTask(t.db().initBuiltInWritingStyles()); }

    void load() { TaskWaiter::wait(section.loadStyles()); }
    // Reads one role from top to bottom through data(), so the tests see what a view would see.
    // The values are turned into strings, so a boolean role comes out as "true" or "false".
    QStringList column(int role) {
        QStringList out;
        WritingStyleListModel* m = section.styles();
        for (int r = 0; r < m->rowCount(); ++r) out << m->index(r).data(role).toString();
        return out;
    }

    TestDatabase t;
    WritingStyleRepository repository{t.db()};
    WritingStylesSectionController section{repository};
    // Watches the model through every test and aborts the run when a change breaks the item model
    // contract, for example rows moved without the right signals. Declared last, it is destroyed
    // before the controller whose model it checks.
    QAbstractItemModelTester tester{section.styles(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

}  // namespace

TEST_F(WritingStylesSectionTest, BuiltInStylesComeFirstAndCustomOnesAfter) {
    // The state before the first read counts as loading, so an unread list can be told from an
    // empty one.
    EXPECT_TRUE(section.loading());
    load();
    EXPECT_FALSE(section.loading());
    ASSERT_GT(section.styles()->count(), 0);
    EXPECT_FALSE(section.styles()->hasCustom()) << "no Custom label without custom styles";
    EXPECT_FALSE(column(WritingStyleListModel::GroupRole).contains("custom"));

    // Written behind the controller's back: the list shows it only after the report below. The
    // name sorts before most others, so a plain sort by name would bring it to the top.
    awaitTask(repository.createCustomStyle("Aardvark", "Write like an aardvark", "🐜", std::nullopt, "de"));
    section.editorFinished(true);
    // editorFinished() hands back nothing to wait for, so the test polls for at most 100 × 10 ms,
    // about a second, and lets the event loop run meanwhile.
    for (int i = 0; i < 100 && !section.styles()->hasCustom(); ++i) QTest::qWait(10);
    const QStringList groups = column(WritingStyleListModel::GroupRole);
    ASSERT_EQ(groups.last(), "custom") << "a custom style named to sort first still comes after the built-in ones";
    EXPECT_EQ(groups.count("custom"), 1);
    EXPECT_EQ(column(WritingStyleListModel::NameRole).last(), "Aardvark");
    // The language was stored as "de"; the role gives it in capitals for display.
    EXPECT_EQ(column(WritingStyleListModel::LanguageRole).last(), "DE");
}

TEST_F(WritingStylesSectionTest, OnlyAReportedChangeReadsTheListAgain) {
    load();
    const int before = section.styles()->count();
    awaitTask(repository.createCustomStyle("Made elsewhere", "prompt", "✍️"));
    // Created after load(), so the signals of the first read are not counted.
    QSignalSpy loading(&section, &WritingStylesSectionController::loadingChanged);
    section.editorFinished(false);
    // Gives a read started by mistake the time to show itself; without the pause the two checks
    // below could pass too early.
    QTest::qWait(30);
    EXPECT_EQ(loading.size(), 0);
    EXPECT_EQ(section.styles()->count(), before) << "a dismissed editor leaves the list as it was";

    // The read may end before the spy waits: the database worker can answer before the
    // answer is awaited, and then the list is read again without a pause.
    section.editorFinished(true);
    ASSERT_TRUE(!loading.isEmpty() || loading.wait(5000));
    EXPECT_EQ(section.styles()->count(), before + 1);

    // Custom styles follow the built-in ones, so the last entry is the one created above.
    const auto custom = section.styles()->styles().last();
    awaitTask(repository.deleteStyle(custom.id));
    // Without clearing, the signals of the earlier read would satisfy the wait below before the
    // second read had begun.
    loading.clear();
    section.editorFinished(true);
    ASSERT_TRUE(!loading.isEmpty() || loading.wait(5000));
    EXPECT_EQ(section.styles()->count(), before) << "a deleted style is gone after the editor's report";
}

TEST_F(WritingStylesSectionTest, EditingAndCreatingAskForTheEditor) {
    QSignalSpy asked(&section, &WritingStylesSectionController::editorRequested);
    // Nothing is loaded here: the request just carries the id on and does not depend on the list.
    section.editStyle("builtin-formal");
    section.createCustomStyle();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.at(0).first().toString(), "builtin-formal");
    EXPECT_EQ(asked.at(1).first().toString(), "") << "no style: a new one";
}

TEST_F(WritingStylesSectionTest, TheEditorIsMadeForAListedStyleOrANewOne) {
    // The list has to be filled first, since the style to edit is taken from it.
    load();
    const WritingStyle builtIn = section.styles()->styles().first();
    QObject* edit = section.makeEditor(builtIn.id);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->property("editMode").toBool());
    EXPECT_FALSE(edit->property("canDelete").toBool()) << "a built-in style cannot be deleted";
    EXPECT_EQ(edit->property("name").toString(), builtIn.name);
    // An empty id means a new style, while an id that is set but not in the list gives no editor
    // at all.
    QObject* create = section.makeEditor(QString());
    ASSERT_NE(create, nullptr);
    EXPECT_FALSE(create->property("editMode").toBool());
    EXPECT_EQ(section.makeEditor("no-such-style"), nullptr);
}

TEST_F(WritingStylesSectionTest, ABuiltInStyleIsEditedUnderItsNameInTheLanguageAndKeepsItsStoredName) {
    // Declared before the controller that receives its address, so it is destroyed after it.
    L10nScope german(QStringLiteral("de"));
    WritingStylesSectionController inGerman(repository, &german);
    TaskWaiter::wait(inGerman.loadStyles());
    const QString shipped = QStringLiteral("Clear & Simple");
    const QString shown = german.current().builtInStyleClearSimple();
    // Guards the test itself: if the German name equalled the stored one, the checks below could
    // not tell a kept name from an overwritten one.
    ASSERT_NE(shown, shipped);
    QSignalSpy messages(&inGerman, &WritingStylesSectionController::message);
    // Asks the repository and not the controller, so it returns the name as stored, not as
    // translated. An unknown id gives an empty string, which matches none of the names expected
    // below.
    auto storedName = [this](const QString& id) {
        for (const WritingStyle& s : TaskWaiter::wait(repository.getStylesForPicker()))
            if (s.id == id) return s.name;
        return QString();
    };

    // Saved as shown (blanks around it count as unchanged): the stored name stays.
    auto* unchanged = qobject_cast<WritingStyleEditorController*>(inGerman.makeEditor("builtin-clear-simple"));
    ASSERT_NE(unchanged, nullptr);
    EXPECT_EQ(unchanged->property("name").toString(), shown);
    unchanged->setProperty("name", " " + shown + " ");
    ASSERT_TRUE(TaskWaiter::wait(unchanged->saveAsync()));
    EXPECT_EQ(storedName("builtin-clear-simple"), shipped);
    // Each message carries two arguments: the text at 0 and its kind at 1.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), german.current().styleSaved());
    EXPECT_EQ(messages.at(0).at(1).toString(), "success");

    // A new name is the user's own and is stored as typed.
    auto* renamed = qobject_cast<WritingStyleEditorController*>(inGerman.makeEditor("builtin-clear-simple"));
    ASSERT_NE(renamed, nullptr);
    // This differs from the shown name by more than blanks, so it replaces the stored one.
    renamed->setProperty("name", "Kurz und klar");
    ASSERT_TRUE(TaskWaiter::wait(renamed->saveAsync()));
    EXPECT_EQ(storedName("builtin-clear-simple"), "Kurz und klar");

    // A style of the user's shows its own name; deleting it is told too.
    const QString name = QStringLiteral("Memo"), prompt = QStringLiteral("Short."), icon = QStringLiteral("📝");
    const WritingStyle memo = TaskWaiter::wait(repository.createCustomStyle(name, prompt, icon));
    TaskWaiter::wait(inGerman.loadStyles());
    auto* custom = qobject_cast<WritingStyleEditorController*>(inGerman.makeEditor(memo.id));
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->property("name").toString(), "Memo");
    ASSERT_TRUE(TaskWaiter::wait(custom->deleteAsync()));
    EXPECT_EQ(messages.last().at(0).toString(), german.current().styleDeleted());
}

TEST_F(WritingStylesSectionTest, StylesMoveWithinTheirGroupAndTheOrderIsStored) {
    // Two custom styles, because a move inside the group needs a neighbour; the built-in group is
    // checked for the same reason below.
    awaitTask(repository.createCustomStyle("First", "p", "1️⃣"));
    awaitTask(repository.createCustomStyle("Second", "p", "2️⃣"));
    load();
    const QStringList ids = column(WritingStyleListModel::IdRole);
    const QStringList names = column(WritingStyleListModel::NameRole);
    // The number of built-in rows is also the index of the first custom row. With 10 built-in
    // styles, row 9 is the last built-in one, row 10 the first custom one and row 11 the last.
    const int builtIn = static_cast<int>(column(WritingStyleListModel::GroupRole).count("builtIn"));
    ASSERT_GE(builtIn, 2);
    QSignalSpy resets(section.styles(), &QAbstractItemModel::modelReset);

    // The last built-in style cannot cross into the user's styles, nor the first custom one up.
    section.moveStyle(ids.at(builtIn - 1), 1);
    // Each of these moves would swap two rows across the border between the groups, so the order
    // must come out untouched.
    section.moveStyle(ids.at(builtIn), -1);
    EXPECT_EQ(column(WritingStyleListModel::IdRole), ids);

    section.moveStyle(ids.at(1), -1);
    section.moveStyle(ids.last(), -1);
    // Built from the order before the moves: the second built-in style has gone up to row 0, and
    // the last custom style has changed places with the first.
    QStringList expected = ids;
    expected.swapItemsAt(0, 1);
    expected.swapItemsAt(builtIn, builtIn + 1);
    EXPECT_EQ(column(WritingStyleListModel::IdRole), expected);
    EXPECT_EQ(resets.count(), 0) << "a move is a move of rows, not a new list";
    // The row that came up from last place now opens the custom group, so the mark has to belong
    // to the position and not travel with the style that had it.
    EXPECT_EQ(column(WritingStyleListModel::FirstOfGroupRole).at(builtIn), "true");

    // Stored: a fresh read lists the new order.
    for (int i = 0; i < 100; ++i) QTest::qWait(10);
    // moveStyle() returns nothing to await, so the loop above keeps the event loop running for
    // about a second to let the new order be written before this read.
    QStringList stored;
    for (const WritingStyle& style : awaitTask(repository.getStylesForPicker())) stored << style.id;
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(names.size(), expected.size());
}

}  // namespace quillora::test
