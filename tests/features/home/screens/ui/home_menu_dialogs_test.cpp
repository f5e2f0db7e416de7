// The home menu's entries that open a dialog with a text field, in a real window over the
// real home controllers and store: the menu is opened by its button, the entry chosen with
// the arrows and Enter or by a click, and what is then typed on the keyboard lands in the
// dialog's field, without a click into it, and is saved by the dialog's save button.
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>

#include "core/utils/logger.h"
#include "support/home_page_parts_rig.h"
#include "support/home_screen_window.h"
#include "support/item_finder.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

const bool kMaterialStyle = [] {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return true;
}();

enum class Choice { keyboard, click };

struct MenuDialogCase {
    const char* entry;   // the menu entry's value
    const char* field;   // the dialog's text field
    const char* save;    // the dialog's save button
    Choice choice;
};

class HomeMenuDialogsTest : public ::testing::TestWithParam<MenuDialogCase> {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the X server of scripts/test";
        Logger::setPrinter([](const QString&) {});
        rig.l10n.setLocale(QStringLiteral("en"));
    }
    void TearDown() override { Logger::resetPrinter(); }

    QQuickItem* find(const QString& name) const { return findDrawnItem(view.contentItem(), name); }
    void click(QQuickItem* item) {
        ASSERT_TRUE(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    // Walks the open menu down with the arrow key until `entry` is the highlighted one.
    bool highlightByKeyboard(QQuickItem* entry) {
        for (int i = 0; i < 20 && !entry->property("highlighted").toBool(); ++i) {
            QTest::keyClick(&view, Qt::Key_Down);
            QTest::qWait(30);
        }
        return entry->property("highlighted").toBool();
    }

    HomeTestRig rig;
    HomePagePartsRig parts{rig};
    HomeScreenWindow window{parts};
    QQuickView& view = window.view;
};

TEST_P(HomeMenuDialogsTest, TheTypingAfterTheEntryLandsInTheDialogsField) {
    const MenuDialogCase c = GetParam();
    // The AI context is a project's: the menu offers it with a project shown.
    const ProjectModel project = rig.addProject(QStringLiteral("Garden"), QStringLiteral("🌱"));
    rig.addNote(QStringLiteral("n1"), 5, QString("Water the tomatoes."), std::nullopt,
                [&](VoiceNote& n) { n.projectId = project.id; });
    rig.home().setProjectFilter(project.id, project.name, project.icon);
    rig.waitForNotes();
    ASSERT_TRUE(window.show(QSize(900, 700), 150)) << window.error.toStdString();
    view.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));

    click(find("homeOverflowButton"));
    QQuickItem* entry = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (entry = find(QStringLiteral("homeMenu_") + c.entry)) != nullptr; }));
    QTest::qWait(250);  // the menu has opened
    if (c.choice == Choice::keyboard) {
        ASSERT_TRUE(highlightByKeyboard(entry)) << "the arrows never reached " << c.entry;
        QTest::keyClick(&view, Qt::Key_Return);
    } else {
        click(entry);
    }
    QQuickItem* field = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (field = find(c.field)) != nullptr && field->isVisible(); }))
        << "the dialog did not open";
    // Past the menu's closing and the dialog's opening, which last session took the keys away.
    QTest::qWait(500);
    const QString typed = QStringLiteral("Tomatoes need water at dawn");
    // Key by key on the window, as a person types (QTest has no keyClicks for a QWindow).
    for (const QChar ch : typed) QTest::keyClick(&view, ch.toLatin1());
    EXPECT_TRUE(field->hasActiveFocus()) << "the keys went to " << (view.activeFocusItem()
        ? view.activeFocusItem()->objectName().toStdString() + " " + view.activeFocusItem()->metaObject()->className()
        : std::string("nothing"));
    EXPECT_EQ(field->property("text").toString(), typed);
    QQuickItem* save = find(c.save);
    ASSERT_TRUE(save);
    EXPECT_TRUE(save->isEnabled());

    click(save);
    const L10n& t = rig.l10n.current();
    const bool import = QStringLiteral("import_text") == QLatin1String(c.entry);
    if (import) {
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (const VoiceNote& note : TaskWaiter::wait(rig.notes.getAllNotesGlobal()))
                if (note.transcript == typed) return true;
            return false;
        })) << "no note holds the typed text";
    } else {
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const std::optional<ProjectModel> stored = TaskWaiter::wait(rig.projects.getProjectById(project.id));
            return stored && stored->context == typed;
        })) << "the project's context is not the typed text";
    }
    // The outcome is told once the list has been read again.
    const QString told = import ? t.importedNotes(1) : t.contextSaved();
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.messages().join('\n').contains(told); }))
        << rig.messages().join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Entries, HomeMenuDialogsTest,
    ::testing::Values(MenuDialogCase{"import_text", "textInputDialogArea", "textInputDialogConfirm", Choice::keyboard},
                      MenuDialogCase{"import_text", "textInputDialogArea", "textInputDialogConfirm", Choice::click},
                      MenuDialogCase{"edit_context", "projectContextField", "projectContextSave", Choice::keyboard},
                      MenuDialogCase{"edit_context", "projectContextField", "projectContextSave", Choice::click}),
    [](const ::testing::TestParamInfo<MenuDialogCase>& info) {
        QString name = QString::fromLatin1(info.param.entry).remove('_');
        return (name + (info.param.choice == Choice::keyboard ? "ByKeyboard" : "ByClick")).toStdString();
    });

}  // namespace
}  // namespace quillora::test
