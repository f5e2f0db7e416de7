// The window's message bar: the newest message replaces the shown one, it hides after
// its time, its action runs once, a persistent one stays, and a message's leaving hook
// runs once however it leaves.
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "core/widgets/snackbar_queue.h"

namespace quillora::test {
namespace {

TEST(SnackbarQueue, TheNewestMessageReplacesTheShownOneAndHidesAfterItsTime) {
    SnackbarQueue bar;
    QSignalSpy shown(&bar, &SnackbarQueue::shown);
    bar.showMessage("Saved", "info", 60000);
    // This message has 50 ms and the wait below allows 2000, so the bar would still be showing
    // there if the first message's 60000 were in force.
    bar.showMessage("Error saving: disk full", "error", 50);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(bar.showing());
    EXPECT_EQ(bar.text(), "Error saving: disk full");
    EXPECT_EQ(bar.kind(), "error");
    // The first message's longer time no longer applies.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!bar.showing()); }, 2000));
    // An empty text is no message: the bar stays hidden and shown is not emitted again.
    bar.showMessage("", "info");
    EXPECT_FALSE(bar.showing());
    EXPECT_EQ(shown.size(), 2);
}

TEST(SnackbarQueue, TheActionRunsOnceAndHidesTheMessage) {
    SnackbarQueue bar;
    int runs = 0;
    // The 60000 ms keep the time from hiding the message, so it is the action that does.
    bar.show({"Moved to Trash", "info", 60000, {}, "Undo", [&runs] { ++runs; }});
    EXPECT_EQ(bar.actionText(), "Undo");
    bar.triggerAction();
    // The first call has already hidden the message, so this one finds no action to run.
    bar.triggerAction();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(bar.showing());
}

TEST(SnackbarQueue, APersistentMessageOutlastsItsTimeAndLeavesByItsAction) {
    SnackbarQueue bar;
    SnackbarQueue::Message message;
    message.text = "Playback error: no decoder";
    message.kind = "error";
    // A short duration is set on purpose, to show that persistent wins over it.
    message.durationMs = 20;
    message.actionText = "OK";
    message.persistent = true;
    bar.show(std::move(message));
    EXPECT_TRUE(bar.persistent());
    QTest::qWait(200);  // ten times its duration
    EXPECT_TRUE(bar.showing()) << "a persistent message hid by itself";
    // The message has an action text but no function to run; triggering it still hides the bar.
    bar.triggerAction();
    EXPECT_FALSE(bar.showing());
    // The flag goes with the message it belonged to and does not cling to the empty bar.
    EXPECT_FALSE(bar.persistent());
}

TEST(SnackbarQueue, TheLeavingHookRunsOnceWhicheverWayTheMessageLeaves) {
    // Each entry makes the message leave in its own way. An ASSERT inside a lambda returns from
    // that lambda alone, so after a failed wait the loop still goes on to its counts.
    const QList<std::pair<const char*, std::function<void(SnackbarQueue&)>>> ways{
        {"its action", [](SnackbarQueue& bar) { bar.triggerAction(); }},
        {"a dismissal", [](SnackbarQueue& bar) { bar.dismiss(); }},
        {"a newer message", [](SnackbarQueue& bar) { bar.showMessage("Saved", "info", 60000); }},
        {"its time", [](SnackbarQueue& bar) { ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!bar.showing()); }, 2000)); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        SnackbarQueue bar;
        int hidden = 0;
        SnackbarQueue::Message message;
        message.text = "Audio file not found";
        message.kind = "error";
        // Short enough for the case that waits for the time, while the other three act at once.
        message.durationMs = 30;
        message.actionText = "OK";
        message.action = [] {};
        message.onHidden = [&hidden] { ++hidden; };
        bar.show(std::move(message));
        EXPECT_EQ(hidden, 0);
        leave(bar);
        // Two more attempts to leave, which must not run the hook again. After the newer message
        // they act on "Saved", which has no hook, so the count stays 1 there too.
        bar.dismiss();
        bar.triggerAction();
        EXPECT_EQ(hidden, 1);
    }
}

}  // namespace
}  // namespace quillora::test
