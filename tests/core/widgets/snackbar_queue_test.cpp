// The window's message bar: the newest message replaces the shown one, it hides after
// its time, and its action runs once.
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
    bar.showMessage("Error saving: disk full", "error", 50);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(bar.showing());
    EXPECT_EQ(bar.text(), "Error saving: disk full");
    EXPECT_EQ(bar.kind(), "error");
    // The first message's longer time no longer applies.
    QTRY_VERIFY_WITH_TIMEOUT(!bar.showing(), 2000);
    bar.showMessage("", "info");
    EXPECT_FALSE(bar.showing());
    EXPECT_EQ(shown.size(), 2);
}

TEST(SnackbarQueue, TheActionRunsOnceAndHidesTheMessage) {
    SnackbarQueue bar;
    int runs = 0;
    bar.show({"Moved to Trash", "info", 60000, {}, "Undo", [&runs] { ++runs; }});
    EXPECT_EQ(bar.actionText(), "Undo");
    bar.triggerAction();
    bar.triggerAction();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(bar.showing());
}

}  // namespace
}  // namespace quillora::test
