// The theme's fonts are loaded on the window's render thread, once, before its next sync.
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

#include "core/theme/render_thread_fonts.h"

namespace quillora::test {
namespace {

TEST(RenderThreadFonts, TheThemeFontsLoadOnTheRenderThreadBeforeTheNextSync) {
    QQuickView view;
    view.resize(100, 100);
    std::atomic<int> runs{0};
    std::atomic<QThread*> thread{nullptr};
    std::atomic<bool> beforeSync{true};
    std::atomic<bool> synced{false};
    QObject::connect(&view, &QQuickWindow::afterSynchronizing, &view, [&] { synced = true; }, Qt::DirectConnection);
    RenderThreadFonts::warmUp(&view, [&] {
        thread = QThread::currentThread();
        beforeSync = !synced;
        ++runs;
    });
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs.load() > 0; }, 5000));
    QSignalSpy swapped(&view, &QQuickWindow::frameSwapped);
    view.update();
    swapped.wait(2000);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(beforeSync.load()) << "the window's first sync still found them unloaded";
    // Under the X server the scene graph renders on a thread of its own.
    EXPECT_NE(thread.load(), QThread::currentThread());
}

}  // namespace
}  // namespace quillora::test
