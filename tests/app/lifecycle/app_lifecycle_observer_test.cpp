// How Qt's application state and the window's visibility become resume and pause.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app/app_lifecycle_observer.h"

using quillora::AppLifecycleObserver;

namespace {

// resumes and pauses are running totals since the start of the table, not counts for this step. A
// row that repeats the numbers of the row above therefore claims that its action fired nothing.
struct Step {
    const char* what;
    std::function<void(AppLifecycleObserver&)> act;
    int resumes;  // totals after the step
    int pauses;
};

TEST(AppLifecycleObserver, EachTransitionFiresOnce) {
    AppLifecycleObserver observer;  // starts resumed: visible and active
    QSignalSpy resumed(&observer, &AppLifecycleObserver::resumed);
    QSignalSpy paused(&observer, &AppLifecycleObserver::paused);
    // All rows share one observer, so their order matters: each starts from the state the row
    // above left. Losing focus alone is no pause (0, 0), yet getting it back is a resume (1, 0). A
    // window shown without focus stays at 1, 1 and resumes only once it is active (2, 1).
    const QList<Step> steps{
        {"focus lost", [](auto& o) { o.setApplicationState(Qt::ApplicationInactive); }, 0, 0},
        {"focus back", [](auto& o) { o.setApplicationState(Qt::ApplicationActive); }, 1, 0},
        {"active again", [](auto& o) { o.setApplicationState(Qt::ApplicationActive); }, 1, 0},
        {"hidden to tray", [](auto& o) { o.setWindowVisible(false); }, 1, 1},
        {"focus lost while hidden", [](auto& o) { o.setApplicationState(Qt::ApplicationInactive); }, 1, 1},
        {"shown, not focused", [](auto& o) { o.setWindowVisible(true); }, 1, 1},
        {"focused", [](auto& o) { o.setApplicationState(Qt::ApplicationActive); }, 2, 1},
        {"minimised", [](auto& o) { o.setWindowMinimized(true); }, 2, 2},
        {"restored", [](auto& o) { o.setWindowMinimized(false); }, 3, 2},
        {"suspended", [](auto& o) { o.setApplicationState(Qt::ApplicationSuspended); }, 3, 3},
        {"active", [](auto& o) { o.setApplicationState(Qt::ApplicationActive); }, 4, 3},
        {"quit", [](auto& o) { o.quit(); }, 4, 4},
        {"quit again", [](auto& o) { o.quit(); }, 4, 4},
        {"after quit", [](auto& o) { o.setWindowVisible(false); }, 4, 4},
    };
    for (const Step& step : steps) {
        step.act(observer);
        EXPECT_EQ(resumed.size(), step.resumes) << step.what;
        EXPECT_EQ(paused.size(), step.pauses) << step.what;
    }
    // Both ways of leaving arrive through the paused signal and differ in its string argument:
    // hiding to the tray came first, quitting last. Hiding the window after the quit must not move
    // the phase away from detached.
    EXPECT_EQ(paused.at(0).at(0).toString(), QStringLiteral("paused"));
    EXPECT_EQ(paused.last().at(0).toString(), QStringLiteral("detached"));
    EXPECT_EQ(observer.phase(), AppLifecycleObserver::Phase::detached);
}

}  // namespace
