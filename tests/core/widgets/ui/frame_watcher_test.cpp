// The frame watcher under the X server's threaded render loop: it reports a frame only
// once a sync that saw it active has been drawn and swapped, never for frames synchronised
// before it turned active, and once only.
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>

#include "core/widgets/frame_watcher.h"
#include "core/widgets/shared_widgets.h"

namespace quillora::test {
namespace {

const char* const kPage = R"(
import QtQuick
import Quillora
Rectangle {
    width: 200; height: 100
    color: "black"
    property alias watcher: watcher
    FrameWatcher { id: watcher; objectName: "watcher" }
}
)";

class FrameWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        SharedWidgets::registerQmlTypes();
        // Syncs and swaps in render-thread order, counted from the watcher's activation on.
        // Connected before the watcher reaches the window, so that a swap is counted here
        // before the watcher's own handler posts its report: the other way round, the GUI
        // thread could see the report before this handler has run.
        QObject::connect(&view, &QQuickWindow::afterSynchronizing, &view, [this] {
            if (activated) syncsSinceActive++;
        }, Qt::DirectConnection);
        QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [this] {
            if (syncsSinceActive > 0) swapsAfterThatSync++;
            swaps++;
        }, Qt::DirectConnection);
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(view.engine());
        component.setData(kPage, QUrl());
        root = qobject_cast<QQuickItem*>(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        view.setContent(QUrl(), &component, root);
        watcher = root->findChild<FrameWatcher*>(QStringLiteral("watcher"));
        ASSERT_TRUE(watcher);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        waitForSwaps(2);
    }

    void waitForSwaps(int count) {
        const int until = swaps + count;
        QElapsedTimer clock;
        clock.start();
        while (swaps < until && clock.elapsed() < 5000) {
            view.update();
            QTest::qWait(10);
        }
        ASSERT_GE(swaps, until);
    }

    QQuickView view;
    QQuickItem* root = nullptr;
    FrameWatcher* watcher = nullptr;
    std::atomic<bool> activated{false};
    std::atomic<int> syncsSinceActive{0};
    std::atomic<int> swapsAfterThatSync{0};
    std::atomic<int> swaps{0};
};

TEST_F(FrameWatcherTest, ReportsTheFirstFrameSwappedAfterASyncThatSawItActive) {
    EXPECT_FALSE(watcher->isDrawn());
    QSignalSpy drawn(watcher, &FrameWatcher::drawnChanged);
    waitForSwaps(3);
    EXPECT_EQ(drawn.count(), 0) << "frames drawn while inactive count for nothing";

    activated = true;
    watcher->setActive(true);
    ASSERT_TRUE(drawn.wait(5000));
    EXPECT_TRUE(watcher->isDrawn());
    EXPECT_GE(syncsSinceActive.load(), 1);
    EXPECT_GE(swapsAfterThatSync.load(), 1);

    // Once: more frames, or turning it off and on again, report nothing new.
    watcher->setActive(false);
    watcher->setActive(true);
    waitForSwaps(3);
    EXPECT_EQ(drawn.count(), 1);
    EXPECT_TRUE(watcher->isDrawn());
}

TEST_F(FrameWatcherTest, TurnedOffBeforeAnySyncSawItReportsNothing) {
    QSignalSpy drawn(watcher, &FrameWatcher::drawnChanged);
    watcher->setActive(true);
    watcher->setActive(false);
    waitForSwaps(3);
    EXPECT_EQ(drawn.count(), 0);
    EXPECT_FALSE(watcher->isDrawn());
}

TEST_F(FrameWatcherTest, AWatcherMadeActiveStartsWatchingWhenItReachesAWindow) {
    auto* late = new FrameWatcher;
    late->setActive(true);
    QSignalSpy drawn(late, &FrameWatcher::drawnChanged);
    QTest::qWait(50);
    EXPECT_EQ(drawn.count(), 0) << "no window, no frame";
    late->setParentItem(root);
    ASSERT_TRUE(drawn.wait(5000));
    EXPECT_TRUE(late->isDrawn());
}

}  // namespace
}  // namespace quillora::test
