// The window's own title bar under a real pointer: a double click on the name maximises and
// restores, and a press alone hands nothing to the window manager.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>

#include "core/services/desktop/desktop_window.h"
#include "core/theme/app_theme.h"
#include "core/widgets/desktop_title_bar_controller.h"
#include "core/widgets/shared_widgets.h"
#include "support/screen_text_audit.h"

namespace quillora::test {
namespace {

// A window with nothing on the screen behind it: it remembers whether it is maximised and counts
// the requests for a system move. The other calls do nothing, so the view that shows the bar is
// not affected by them.
class CountingWindow : public DesktopWindow {
public:
    bool maximized = false;
    int systemMoves = 0;
    std::function<void(bool)> maximizedHandler;
    void configure(const QString&, QSize, QSize) override {}
    void show() override {}
    void hide() override {}
    void focus() override {}
    void minimize() override {}
    void maximize() override { set(true); }
    void unmaximize() override { set(false); }
    bool isMaximized() const override { return maximized; }
    void close() override {}
    void setCloseHandler(std::function<void()>) override {}
    void setMaximizedHandler(std::function<void(bool)> handler) override { maximizedHandler = std::move(handler); }
    void setVisibilityHandler(std::function<void(bool)>) override {}
    void startSystemMove() override { ++systemMoves; }

private:
    // The state is stored before the handler runs, so a handler that asks isMaximized() gets the
    // new value. The handler is told on each call, even when the value stays the same.
    void set(bool value) {
        maximized = value;
        if (maximizedHandler) maximizedHandler(value);
    }
};

// The Loader gets a width but no height, so the bar spans the page's 600 px and keeps the height
// it sets itself.
const char* const kPage = R"(
import QtQuick
Item {
    width: 600; height: 80
    required property var controller
    id: page
    Loader {
        width: parent.width
        Component.onCompleted: setSource("qrc:/core/widgets/desktop_title_bar.qml", {controller: page.controller})
    }
}
)";

// The order of the members matters. The component needs the view's engine, so it comes after the
// view, and the controller comes before both, so that it is destroyed after the page that uses it.
// The window comes first because the controller is built on it.
struct TitleBarView {
    CountingWindow window;
    DesktopTitleBarController controller{window};
    QQuickView view;
    QQmlComponent component{view.engine()};
    QQuickItem* dragArea = nullptr;

    TitleBarView() {
        AppTheme::registerQmlType();
        SharedWidgets::registerQmlTypes();
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        component.setData(kPage, QUrl(QStringLiteral("qrc:/title_bar_page.qml")));
        view.setContent(QUrl(), &component,
                        component.createWithInitialProperties({{"controller", QVariant::fromValue<QObject*>(&controller)}}));
        view.show();
        // A constructor cannot use ASSERT, so a failure here leaves dragArea null. Each test must
        // check that pointer before it calls inTitle, which uses it unchecked.
        if (!QTest::qWaitForWindowExposed(&view) || !view.rootObject()) return;
        dragArea = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("desktopTitleBarDragArea"));
    }
    QPoint inTitle(qreal x) const { return dragArea->mapToScene(QPointF(x, dragArea->height() / 2)).toPoint(); }
    // An unknown name gives (-1, -1), a point outside the window, so a click there hits no button.
    QPoint centreOf(const char* button) const {
        auto* item = view.rootObject()->findChild<QQuickItem*>(QString::fromLatin1(button));
        return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint() : QPoint(-1, -1);
    }
    // Whether a drawn text in the window reads `text` (a tooltip is drawn in the overlay).
    bool showsText(const QString& text) {
        // The search starts at the window's content item and not at the page's root, because the
        // overlay lies beside the page.
        for (QQuickItem* item : ScreenTextAudit::textItems(view.contentItem()))
            if (item->property("text").toString() == text) return true;
        return false;
    }
};

TEST(DesktopTitleBarView, ADoubleClickOnTheTitleMaximisesAndRestores) {
    TitleBarView bar;
    ASSERT_NE(bar.dragArea, nullptr) << bar.component.errorString().toStdString();
    // Far from the text too: the whole area takes the double click.
    for (const qreal x : {20.0, bar.dragArea->width() - 10}) {
        // The first round clicks 20 px from the left edge, the second 10 px from the right edge.
        QTest::mouseDClick(&bar.view, Qt::LeftButton, Qt::NoModifier, bar.inTitle(x));
        EXPECT_TRUE(bar.window.maximized) << "at x " << x;
        EXPECT_TRUE(bar.controller.isMaximized());
        // The same gesture on a maximised window restores it, so the next round starts from a
        // restored window again.
        QTest::mouseDClick(&bar.view, Qt::LeftButton, Qt::NoModifier, bar.inTitle(x));
        EXPECT_FALSE(bar.window.maximized) << "at x " << x;
    }
    EXPECT_EQ(bar.window.systemMoves, 0) << "clicks without a drag leave the pointer to the window";
}

TEST(DesktopTitleBarView, PressingAndDraggingTheTitleMovesTheWindowOnce) {
    TitleBarView bar;
    ASSERT_NE(bar.dragArea, nullptr) << bar.component.errorString().toStdString();
    const QPoint start = bar.inTitle(100);
    QTest::mousePress(&bar.view, Qt::LeftButton, Qt::NoModifier, start);
    // One pixel stays under the distance at which a press turns into a drag; the 40 px below are
    // well past it.
    QTest::mouseMove(&bar.view, start + QPoint(1, 0));
    EXPECT_EQ(bar.window.systemMoves, 0) << "a tremble is no drag";
    QTest::mouseMove(&bar.view, start + QPoint(40, 0));
    // A further move within the same drag must not ask for a second system move, which is why the
    // count after the release is 1 and not 2.
    QTest::mouseMove(&bar.view, start + QPoint(60, 0));
    QTest::mouseRelease(&bar.view, Qt::LeftButton, Qt::NoModifier, start + QPoint(60, 0));
    EXPECT_EQ(bar.window.systemMoves, 1);
}

// Closed to the tray and shown again under the resting pointer, the close button shows no
// tip until the pointer moves onto it again.
TEST(DesktopTitleBarView, TheCloseTipIsGoneWhenTheWindowComesBackFromTheTray) {
    TitleBarView bar;
    ASSERT_NE(bar.dragArea, nullptr) << bar.component.errorString().toStdString();
    const QString tip = bar.controller.closeToolTip();
    ASSERT_FALSE(tip.isEmpty());
    const QPoint close = bar.centreOf("titleBarClose");
    // Starts 3 px aside, so that the next move is a real change of position and the button sees
    // the pointer hover.
    QTest::mouseMove(&bar.view, close - QPoint(3, 0));
    QTest::mouseMove(&bar.view, close);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.showsText(tip); }, 3000)) << "hovering shows the tip";
    QTest::mouseClick(&bar.view, Qt::LeftButton, Qt::NoModifier, close);
    // Closing or hiding the CountingWindow leaves the view as it is, so the view is hidden by
    // hand, with the pointer still over the button.
    bar.view.hide();
    QTest::qWait(100);
    bar.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar.view));
    // No pointer event is sent in this time, which gives a tip that still believed in the old
    // hover the chance to appear.
    QTest::qWait(1200);
    EXPECT_FALSE(bar.showsText(tip)) << "the tip of the press that hid the window is back";
    // Goes 30 px aside and comes back, so that the hover begins anew.
    QTest::mouseMove(&bar.view, close + QPoint(30, 0));
    QTest::mouseMove(&bar.view, close);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.showsText(tip); }, 3000)) << "pointing at it again shows it";
}

}  // namespace
}  // namespace quillora::test
