// The microphone hint below the home screen's recording panel follows the notes list: it
// comes half a second after an empty list has loaded and goes by itself after 6 s, seen;
// a list that gains a note, or hides the panel, takes it away unseen, as does a window
// that is not on screen; a seen hint never comes again.
#include <gtest/gtest.h>

#include <QWindow>
#include <functional>
#include <memory>

#include "core/helpers/coach_marks_service.h"
#include "core/widgets/coach_mark_overlay_controller.h"
#include "fakes/fake_timer_scheduler.h"
#include "fakes/in_memory_preferences_store.h"
#include "features/home/screens/home_coach_mark.h"
#include "support/home_test_rig.h"

namespace quillora::test {
namespace {

const QString kSeenKey = QStringLiteral("coach_mark_microphone");

class HomeCoachMarkTest : public ::testing::Test {
protected:
    void SetUp() override { CoachMarksService::setPreferences(preferences); }
    void TearDown() override { CoachMarksService::setPreferences(nullptr); }

    CoachMarkOverlayController* hint() {
        return HomeCoachMark::create(rig.home(), QStringLiteral("This is your microphone."), timers, &page);
    }
    bool seen() const { return preferences->getBool(kSeenKey).value_or(false); }

    std::shared_ptr<InMemoryPreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
    FakeTimerScheduler timers;
    HomeTestRig rig;
    QObject page;
};

TEST_F(HomeCoachMarkTest, AnEmptyListShowsTheHintUntilItIsSeenAndThenNeverAgain) {
    CoachMarkOverlayController* first = hint();
    EXPECT_TRUE(first->show());
    timers.advance(499);
    EXPECT_FALSE(first->isVisible());
    timers.advance(1);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(seen());
    timers.advance(6000);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(seen());

    // The next run, with the list still empty.
    CoachMarkOverlayController* next = hint();
    EXPECT_TRUE(next->show());
    timers.advance(10000);
    EXPECT_FALSE(next->isVisible());
}

TEST_F(HomeCoachMarkTest, AListWithNotesNeverShowsTheHint) {
    rig.addNote(QStringLiteral("n1"), 5, QStringLiteral("milk"));
    CoachMarkOverlayController* coach = hint();
    EXPECT_FALSE(coach->show());
    timers.advance(10000);
    EXPECT_FALSE(coach->isVisible());
    EXPECT_FALSE(seen());
}

TEST_F(HomeCoachMarkTest, AFirstNoteOrAHiddenPanelTakesTheHintAwayUnseen) {
    struct Case {
        const char* what;
        std::function<void(HomeTestRig&)> change;
    };
    const Case cases[] = {
        {"a first note", [](HomeTestRig& r) { r.home().addNoteToState(r.addNote(QStringLiteral("n1"), 1)); }},
        {"searching", [](HomeTestRig& r) { r.home().toggleSearch(); }},
        {"the list expanded", [](HomeTestRig& r) { r.home().toggleNotesExpanded(); }},
    };
    for (const Case& c : cases) {
        HomeTestRig fresh;
        CoachMarkOverlayController* coach =
            HomeCoachMark::create(fresh.home(), QStringLiteral("This is your microphone."), timers, &page);
        timers.advance(500);
        ASSERT_TRUE(coach->isVisible()) << c.what;
        c.change(fresh);
        EXPECT_FALSE(coach->show()) << c.what;
        EXPECT_FALSE(coach->isVisible()) << c.what;
        timers.advance(6000);
        EXPECT_FALSE(seen()) << c.what << ": hidden, not seen";
        delete coach;
    }
}

TEST_F(HomeCoachMarkTest, AWindowOffScreenWaitsWithTheHintAndHidingItTakesTheHintAwayUnseen) {
    // Started in the tray: the window exists but is not shown.
    QWindow window;
    CoachMarkOverlayController* coach =
        HomeCoachMark::create(rig.home(), QStringLiteral("This is your microphone."), timers, &page, &window);
    timers.advance(10000);
    EXPECT_FALSE(coach->isVisible());
    EXPECT_FALSE(seen()) << "a hint nobody could see timed out as seen";

    window.show();
    timers.advance(500);
    EXPECT_TRUE(coach->isVisible());
    // Hidden to the tray while the hint is up: it goes, and is not remembered.
    window.hide();
    EXPECT_FALSE(coach->isVisible());
    timers.advance(6000);
    EXPECT_FALSE(seen());
}

}  // namespace
}  // namespace quillora::test
