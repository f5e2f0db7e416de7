// The shared drop-down, icon button and chip under the X server: a drop-down's open list
// shows every row's text readably (normal, hovered and the current entry), stays below the
// window's title bar and scrolls inside a window too small for it; an icon button's
// tooltip gives way to the menu or confirmation its press opens; a chip's tooltip shows
// while the pointer is on it, goes when the pointer leaves, and stays away from a chip
// that came to lie under a resting pointer.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "core/widgets/shared_widgets.h"
#include "l10n/l10n_scope.h"
#include "support/drop_down_check.h"
#include "support/item_finder.h"
#include "support/screenshots.h"

namespace quillora::test {
namespace {

// A page laid out as the application's root: a title-bar strip above the page, a short
// and a long drop-down, and two icon buttons that open a menu and a confirmation.
const char* const kPage = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

Rectangle {
    id: page
    color: AppTheme.screenBackground
    Material.theme: Material.Dark
    Material.accent: AppTheme.primary
    readonly property bool menuTipShown: menuButton.ToolTip.toolTip.visible && menuButton.ToolTip.toolTip.text === menuButton.toolTip
    readonly property bool confirmTipShown: confirmButton.ToolTip.toolTip.visible && confirmButton.ToolTip.toolTip.text === confirmButton.toolTip
    readonly property bool chipTipShown: chip.ToolTip.toolTip.visible && chip.ToolTip.toolTip.text === chip.name

    Rectangle { width: parent.width; height: AppTheme.titleBarHeight; color: AppTheme.surface }
    ColumnLayout {
        y: AppTheme.titleBarHeight + AppTheme.spacingL
        x: AppTheme.spacingL
        width: parent.width - 2 * AppTheme.spacingL
        spacing: AppTheme.spacingL
        RowLayout {
            IconButton {
                id: menuButton
                objectName: "menuButton"
                iconName: "more_vert"
                toolTip: l10n.t.moreOptions
                onClicked: menu.popup(menuButton, 0, menuButton.height)
            }
            IconButton {
                id: confirmButton
                objectName: "confirmButton"
                iconName: "delete"
                toolTip: l10n.t["delete"]
                onClicked: confirm.ask()
            }
            ProjectChip {
                id: chip
                objectName: "chip"
                name: l10n.t.allNotes
                count: 3
                showArrow: true
            }
        }
        DropDown {
            objectName: "shortBox"
            model: [{label: l10n.t.never, value: 0}, {label: l10n.tr("trashRetentionHours", {hours: 6}), value: 6},
                    {label: l10n.tr("trashRetentionDays", {days: 30}), value: 720}]
            textRole: "label"
            valueRole: "value"
            currentIndex: 1
        }
        DropDown {
            objectName: "longBox"
            Layout.fillWidth: true
            model: 40
            currentIndex: 35
        }
    }
    Menu {
        id: menu
        objectName: "menu"
        Material.theme: Material.Dark
        MenuItem { text: l10n.t.pin }
        MenuItem { text: l10n.t.moveToProject }
    }
    ConfirmDialog { id: confirm; objectName: "confirm"; title: l10n.t["delete"]; message: l10n.t.deleteTaskConfirm; destructive: true }
}
)";

const bool kMaterialStyle = [] {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return true;
}();

class DropDownAndToolTipTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the X server of scripts/test";
        SharedWidgets::registerQmlTypes();
        view_.engine()->addImportPath(QStringLiteral("qrc:/"));
        scope_.attachTo(view_.engine());
        view_.setResizeMode(QQuickView::SizeRootObjectToView);
    }
    void show(QSize size) {
        view_.resize(size);
        QQmlComponent component(view_.engine());
        component.setData(kPage, QUrl(QStringLiteral("qrc:/drop_down_test_page.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        QObject* object = component.create();
        ASSERT_TRUE(object) << component.errorString().toStdString();
        view_.setContent(QUrl(), &component, object);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    }
    // Delegates of an open list included, which have no QObject parent.
    QQuickItem* find(const char* name) { return findItem(view_.contentItem(), QString::fromLatin1(name)); }
    QPoint centreOf(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }
    bool openBox(QQuickItem* box) {
        QTest::mouseClick(&view_, Qt::LeftButton, Qt::NoModifier, centreOf(box));
        for (int i = 0; i < 100 && !DropDownCheck::openList(box); ++i) QTest::qWait(10);
        QTest::qWait(300);  // the list's entrance
        return DropDownCheck::openList(box) != nullptr;
    }
    bool waitFor(const char* property, bool value) {
        for (int i = 0; i < 300 && view_.rootObject()->property(property).toBool() != value; ++i) QTest::qWait(10);
        return view_.rootObject()->property(property).toBool() == value;
    }

    L10nScope scope_{QString::fromLatin1(GetParam())};
    QQuickView view_;
};

TEST_P(DropDownAndToolTipTest, EveryRowOfAnOpenListIsReadableNormalHoveredAndCurrent) {
    ASSERT_NO_FATAL_FAILURE(show({700, 600}));
    QQuickItem* box = find("shortBox");
    ASSERT_TRUE(box);
    ASSERT_TRUE(openBox(box));
    EXPECT_EQ(DropDownCheck::unreadableRows(view_, box).join('\n').toStdString(), "");
    // The pointer on another row highlights it; the current one stays marked.
    QQuickItem* row = find("shortBox_2");
    ASSERT_TRUE(row);
    QTest::mouseMove(&view_, centreOf(row));
    for (int i = 0; i < 100 && box->property("highlightedIndex").toInt() != 2; ++i) QTest::qWait(10);
    EXPECT_EQ(box->property("highlightedIndex").toInt(), 2);
    EXPECT_EQ(DropDownCheck::unreadableRows(view_, box).join('\n').toStdString(), "");
    EXPECT_EQ(DropDownCheck::outsideWindow(view_, box, AppTheme::titleBarHeight()).toStdString(), "");
    ASSERT_TRUE(saveScreenshot(view_, QStringLiteral("dropdown_shared_%1").arg(GetParam())));
    // The widest entry fits the closed box once chosen.
    QTest::mouseClick(&view_, Qt::LeftButton, Qt::NoModifier, centreOf(row));
    for (int i = 0; i < 100 && DropDownCheck::openList(box); ++i) QTest::qWait(10);
    EXPECT_EQ(box->property("currentIndex").toInt(), 2);
    auto* text = box->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->property("truncated").toBool()) << text->property("text").toString().toStdString();
}

TEST_P(DropDownAndToolTipTest, ALongListStaysBelowTheTitleBarAndScrollsInsideTheWindow) {
    ASSERT_NO_FATAL_FAILURE(show({600, 500}));
    QQuickItem* box = find("longBox");
    ASSERT_TRUE(box);
    ASSERT_TRUE(openBox(box));
    EXPECT_EQ(DropDownCheck::outsideWindow(view_, box, AppTheme::titleBarHeight()).toStdString(), "");
    QQuickItem* list = DropDownCheck::openList(box);
    EXPECT_GT(list->property("contentHeight").toReal(), list->height()) << "forty rows do not fit: the list scrolls";
    // Opened at the current entry, which is in view.
    QQuickItem* current = find("longBox_35");
    ASSERT_TRUE(current);
    const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    EXPECT_TRUE(shown.contains(current->mapRectToScene(QRectF(0, 0, current->width(), current->height()))));
    EXPECT_EQ(DropDownCheck::unreadableRows(view_, box).join('\n').toStdString(), "");
    ASSERT_TRUE(saveScreenshot(view_, QStringLiteral("dropdown_shared_long_%1").arg(GetParam())));
}

TEST_P(DropDownAndToolTipTest, ATooltipGivesWayToTheMenuOrConfirmationItsButtonOpens) {
    ASSERT_NO_FATAL_FAILURE(show({700, 600}));
    QQuickItem* menuButton = find("menuButton");
    ASSERT_TRUE(menuButton);
    QTest::mouseMove(&view_, centreOf(menuButton));
    ASSERT_TRUE(waitFor("menuTipShown", true)) << "the tooltip shows while the pointer rests on the button";
    QTest::mouseClick(&view_, Qt::LeftButton, Qt::NoModifier, centreOf(menuButton));
    QObject* menu = view_.rootObject()->findChild<QObject*>("menu");
    ASSERT_TRUE(menu);
    for (int i = 0; i < 100 && !menu->property("opened").toBool(); ++i) QTest::qWait(10);
    ASSERT_TRUE(menu->property("opened").toBool());
    QTest::qWait(700);  // longer than the tooltip's delay
    EXPECT_FALSE(view_.rootObject()->property("menuTipShown").toBool()) << "the tooltip covers the menu's first entry";
    ASSERT_TRUE(saveScreenshot(view_, QStringLiteral("tooltip_menu_open_%1").arg(GetParam())));
    QTest::keyClick(&view_, Qt::Key_Escape);
    for (int i = 0; i < 100 && menu->property("visible").toBool(); ++i) QTest::qWait(10);

    QQuickItem* confirmButton = find("confirmButton");
    ASSERT_TRUE(confirmButton);
    QTest::mouseMove(&view_, centreOf(confirmButton));
    ASSERT_TRUE(waitFor("confirmTipShown", true));
    QTest::mouseClick(&view_, Qt::LeftButton, Qt::NoModifier, centreOf(confirmButton));
    QObject* confirm = view_.rootObject()->findChild<QObject*>("confirm");
    ASSERT_TRUE(confirm);
    for (int i = 0; i < 100 && !confirm->property("opened").toBool(); ++i) QTest::qWait(10);
    ASSERT_TRUE(confirm->property("opened").toBool());
    QTest::qWait(700);
    EXPECT_FALSE(view_.rootObject()->property("confirmTipShown").toBool()) << "the tooltip sits above the shade";
    QTest::keyClick(&view_, Qt::Key_Escape);
    for (int i = 0; i < 100 && confirm->property("visible").toBool(); ++i) QTest::qWait(10);

    // Leaving the button and coming back shows the tooltip again.
    QTest::mouseMove(&view_, QPoint(view_.width() - 20, view_.height() - 20));
    QTest::qWait(50);
    QTest::mouseMove(&view_, centreOf(confirmButton));
    EXPECT_TRUE(waitFor("confirmTipShown", true));
}

TEST_P(DropDownAndToolTipTest, AChipsTooltipFollowsThePointerInAndOut) {
    ASSERT_NO_FATAL_FAILURE(show({700, 600}));
    QQuickItem* chip = find("chip");
    ASSERT_TRUE(chip);
    const QPoint away(view_.width() - 20, view_.height() - 20);
    QTest::mouseMove(&view_, centreOf(chip));
    ASSERT_TRUE(waitFor("chipTipShown", true)) << "the tooltip shows while the pointer rests on the chip";
    QTest::qWait(300);  // the tooltip's entrance, before its picture
    ASSERT_TRUE(saveScreenshot(view_, QStringLiteral("tooltip_chip_%1").arg(GetParam())));
    QTest::mouseMove(&view_, away);
    EXPECT_TRUE(waitFor("chipTipShown", false)) << "the tooltip stays after the pointer left";

    // The chip comes to lie under a pointer at rest, as the page behind a closed one does.
    chip->setVisible(false);
    QTest::mouseMove(&view_, centreOf(chip));
    chip->setVisible(true);
    QTest::qWait(700);  // longer than the tooltip's delay
    EXPECT_FALSE(view_.rootObject()->property("chipTipShown").toBool()) << "a tooltip nobody pointed at";
    // Once the pointer moves on it, the chip is pointed at; then it leaves again.
    QTest::mouseMove(&view_, centreOf(chip) + QPoint(4, 0));
    EXPECT_TRUE(waitFor("chipTipShown", true));
    QTest::mouseMove(&view_, away);
    EXPECT_TRUE(waitFor("chipTipShown", false));
}

INSTANTIATE_TEST_SUITE_P(Languages, DropDownAndToolTipTest, ::testing::Values("en", "de"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace quillora::test
