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

namespace quillora::test {
namespace {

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
    void set(bool value) {
        maximized = value;
        if (maximizedHandler) maximizedHandler(value);
    }
};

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

struct TitleBarView {
    CountingWindow window;
    DesktopTitleBarController controller{window};
    QQuickView view;
    QQmlComponent component{view.engine()};
    QQuickItem* dragArea = nullptr;

    TitleBarView() {
        AppTheme::registerQmlType();
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        component.setData(kPage, QUrl(QStringLiteral("qrc:/title_bar_page.qml")));
        view.setContent(QUrl(), &component,
                        component.createWithInitialProperties({{"controller", QVariant::fromValue<QObject*>(&controller)}}));
        view.show();
        if (!QTest::qWaitForWindowExposed(&view) || !view.rootObject()) return;
        dragArea = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("desktopTitleBarDragArea"));
    }
    QPoint inTitle(qreal x) const { return dragArea->mapToScene(QPointF(x, dragArea->height() / 2)).toPoint(); }
};

TEST(DesktopTitleBarView, ADoubleClickOnTheTitleMaximisesAndRestores) {
    TitleBarView bar;
    ASSERT_NE(bar.dragArea, nullptr) << bar.component.errorString().toStdString();
    // Far from the text too: the whole area takes the double click.
    for (const qreal x : {20.0, bar.dragArea->width() - 10}) {
        QTest::mouseDClick(&bar.view, Qt::LeftButton, Qt::NoModifier, bar.inTitle(x));
        EXPECT_TRUE(bar.window.maximized) << "at x " << x;
        EXPECT_TRUE(bar.controller.isMaximized());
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
    QTest::mouseMove(&bar.view, start + QPoint(1, 0));
    EXPECT_EQ(bar.window.systemMoves, 0) << "a tremble is no drag";
    QTest::mouseMove(&bar.view, start + QPoint(40, 0));
    QTest::mouseMove(&bar.view, start + QPoint(60, 0));
    QTest::mouseRelease(&bar.view, Qt::LeftButton, Qt::NoModifier, start + QPoint(60, 0));
    EXPECT_EQ(bar.window.systemMoves, 1);
}

}  // namespace
}  // namespace quillora::test
