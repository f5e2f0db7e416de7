/*
 * Drives the title bar controller over a fake window and checks both directions: its actions reach
 * the window, and changes to the window come back as state and tooltips. Closing needs the whole
 * rig, because there the desktop service, once initialised, turns the close request into a hide.
 */
#include "core/widgets/desktop_title_bar_controller.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "desktop_test_rig.h"

namespace quillora::test {
namespace {

TEST(DesktopTitleBar, MaximiseStateFollowsTheWindowWhateverMaximisedIt) {
    FakeDesktopWindow window;
    DesktopTitleBarController bar(window);
    QSignalSpy changed(&bar, &DesktopTitleBarController::isMaximizedChanged);
    EXPECT_FALSE(bar.isMaximized());
    EXPECT_EQ(bar.maximizeToolTip(), QStringLiteral("Maximize"));
    bar.toggleMaximize();  // the button or a double click on the title
    EXPECT_TRUE(window.maximized);
    EXPECT_TRUE(bar.isMaximized());
    EXPECT_EQ(bar.maximizeToolTip(), QStringLiteral("Restore"));
    window.setMaximized(false);  // the system restored it
    EXPECT_FALSE(bar.isMaximized());
    // One signal for the toggle and one for the restore, so neither change was reported twice.
    EXPECT_EQ(changed.count(), 2);
}

TEST(DesktopTitleBar, CreatedOverAMaximisedWindowShowsRestore) {
    FakeDesktopWindow window;
    // Set before the controller exists: no change is reported later, so its constructor must read
    // the state.
    window.maximized = true;
    DesktopTitleBarController bar(window);
    EXPECT_TRUE(bar.isMaximized());
    bar.setTexts("Minimalizovať", "Maximalizovať", "Obnoviť", "Zavrieť");
    EXPECT_EQ(bar.maximizeToolTip(), QStringLiteral("Obnoviť"));
    EXPECT_EQ(bar.closeToolTip(), QStringLiteral("Zavrieť"));
}

TEST(DesktopTitleBar, CloseHidesThroughTheDesktopServiceAndMinimiseMinimises) {
    DesktopRig rig;
    rig.init();
    DesktopTitleBarController bar(rig.window);
    bar.minimize();
    EXPECT_EQ(rig.window.minimizes, 1);
    bar.close();
    FakeTimerScheduler::settle();
    EXPECT_FALSE(rig.window.visible);
    EXPECT_FALSE(rig.tray.destroyed);
    EXPECT_EQ(rig.exitCode, -1);
}

}  // namespace
}  // namespace quillora::test
