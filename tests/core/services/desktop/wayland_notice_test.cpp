// In a Wayland session the user is told once that the hotkey and the paste reach only X11
// windows; elsewhere nothing is said.
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include "core/services/desktop/wayland_session.h"
#include "desktop_test_rig.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

// Either sign is enough: a Wayland socket name, or a session kind of "wayland" in upper or lower
// case. The socket wins over a kind of "x11", and a kind such as "tty" without a socket does not
// count.
TEST(WaylandSessionTest, TheSessionIsToldByItsSocketOrItsKind) {
    struct Case {
        QString waylandDisplay, sessionType;
        bool wayland;
    };
    const Case cases[] = {
        {"wayland-0", "", true},   {"", "wayland", true}, {"", "Wayland", true},
        {"wayland-0", "x11", true}, {"", "x11", false},   {"", "", false},
        {"", "tty", false},
    };
    for (const Case& c : cases) {
        QProcessEnvironment environment;
        // Present in each case, because an X display also exists under Wayland when XWayland runs;
        // it must not decide the answer.
        environment.insert("DISPLAY", ":0");
        // An empty text in the table means that the variable is absent, not that it is set to
        // nothing.
        if (!c.waylandDisplay.isEmpty()) environment.insert("WAYLAND_DISPLAY", c.waylandDisplay);
        if (!c.sessionType.isEmpty()) environment.insert("XDG_SESSION_TYPE", c.sessionType);
        EXPECT_EQ(WaylandSession::detect(environment), c.wayland)
            << c.waylandDisplay.toStdString() << " / " << c.sessionType.toStdString();
    }
}

TEST(WaylandNoticeTest, ATrayMessageOnceAndNeverAgain) {
    DesktopRig rig;
    rig.waylandSession = true;
    // Lets the tray deliver the message, so the notification fallback is not needed.
    rig.tray.showsMessages = true;
    rig.init();
    TaskWaiter::wait(rig.service->noticeWaylandSession("Limited", "Only X11 windows"));
    EXPECT_EQ(rig.tray.messages, QStringList{"Limited|Only X11 windows"});
    EXPECT_EQ(rig.settings.rows.value("wayland_notice_shown"), "true");

    TaskWaiter::wait(rig.service->noticeWaylandSession("Limited", "Only X11 windows"));
    EXPECT_EQ(rig.tray.messages.size(), 1) << "told twice";

    // The next start reads what this one stored.
    DesktopRig next;
    next.waylandSession = true;
    next.tray.showsMessages = true;
    // Copied before init(), so the new rig starts with the stored mark.
    next.settings.rows = rig.settings.rows;
    next.init();
    TaskWaiter::wait(next.service->noticeWaylandSession("Limited", "Only X11 windows"));
    EXPECT_TRUE(next.tray.messages.isEmpty());
    // The fallback must stay silent too, not only the tray.
    EXPECT_TRUE(next.notifications.isEmpty());
}

// The tray is left without messages here, so the notice has to take the notification path. The
// mark is stored only after a delivery, which keeps the failed first call from using up the single
// notice.
TEST(WaylandNoticeTest, WithoutTrayMessagesANotificationSaysItAndAFailureTriesAgainNextTime) {
    DesktopRig rig;
    rig.waylandSession = true;
    rig.notificationsFail = true;
    rig.init();
    TaskWaiter::wait(rig.service->noticeWaylandSession("Limited", "Only X11 windows"));
    EXPECT_FALSE(rig.settings.rows.contains("wayland_notice_shown")) << "marked as told though nobody was";

    rig.notificationsFail = false;
    TaskWaiter::wait(rig.service->noticeWaylandSession("Limited", "Only X11 windows"));
    // Filtered by title so that other notifications do not count; the failed attempt left no
    // entry, hence one.
    EXPECT_EQ(rig.notifications.filter("Limited|").size(), 1);
    EXPECT_EQ(rig.settings.rows.value("wayland_notice_shown"), "true");
}

TEST(WaylandNoticeTest, AnX11SessionIsToldNothing) {
    DesktopRig rig;
    // The tray could show a message, so the silence comes from the session alone.
    rig.tray.showsMessages = true;
    rig.init();
    TaskWaiter::wait(rig.service->noticeWaylandSession("Limited", "Only X11 windows"));
    EXPECT_TRUE(rig.tray.messages.isEmpty());
    EXPECT_TRUE(rig.notifications.filter("Limited|").isEmpty());
    // No mark is stored either, so a later Wayland session over the same settings would still be
    // told.
    EXPECT_FALSE(rig.settings.rows.contains("wayland_notice_shown"));
}

}  // namespace
}  // namespace quillora::test
