// The one-time hint: shown once, after its delay, for its display time; a tap or the
// time running out remembers it; an emptied condition only hides it.
#include "core/widgets/coach_mark_overlay_controller.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "core/helpers/coach_marks_service.h"
#include "fakes/fake_timer_scheduler.h"
#include "fakes/in_memory_preferences_store.h"
#include "support/await_task.h"

namespace quillora::test {

namespace {

// Joins a store in memory and a hand-driven clock, so that a test can play several runs of the
// application without real waiting.
class CoachMarkTest : public ::testing::Test {
protected:
    // The service keeps its store in static state, so each test puts its own in place and takes it
    // away again, or the next test would find this one's flags.
    void SetUp() override { CoachMarksService::setPreferences(preferences); }
    void TearDown() override { CoachMarksService::setPreferences(nullptr); }

    // One run of the application: a fresh overlay over the same preferences.
    std::unique_ptr<CoachMarkOverlayController> overlay() {
        // The 6 is the display time in seconds: after the 500 ms delay the hint stays for 6000 ms.
        return std::make_unique<CoachMarkOverlayController>("microphone", "This is your microphone.", true, 6, timers);
    }
    // A flag that was never written counts as not seen.
    bool stored() const { return preferences->getBool("coach_mark_microphone").value_or(false); }

    // Held here as well as given to the service, so that tests can look into the store and make
    // its writes fail.
    std::shared_ptr<InMemoryPreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
    FakeTimerScheduler timers;
};

}  // namespace

TEST_F(CoachMarkTest, FirstRunShowsTheHintOnceThenNeverAgain) {
    auto first = overlay();
    // The delay counts from setShow(true), not from the overlay's creation, so these 1000 ms bring
    // the hint no nearer.
    timers.advance(1000);
    EXPECT_FALSE(first->isVisible()) << "nothing before the list has loaded empty";
    first->setShow(true);
    // 499 ms and then 1 more: the hint appears at 500 ms and not before.
    timers.advance(499);
    EXPECT_FALSE(first->isVisible());
    timers.advance(1);
    EXPECT_TRUE(first->isVisible());
    // The same from the moment it shows: still there after 5999 ms, gone and remembered at 6000.
    timers.advance(5999);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(stored());
    timers.advance(1);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(stored());
    EXPECT_EQ(preferences->values.value("coach_mark_microphone"), QVariant(true)) << "stored as a boolean";

    auto second = overlay();
    second->setShow(true);
    timers.advance(10'000);
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(timers.pendingCount(), 0) << "no timer runs once the hint was seen";
}

TEST_F(CoachMarkTest, ATapDismissesAtOnceAndTheLaterTimerDoesNothing) {
    auto mark = overlay();
    QSignalSpy changes(mark.get(), &CoachMarkOverlayController::visibleChanged);
    mark->setShow(true);
    timers.advance(2000);
    ASSERT_TRUE(mark->isVisible());
    mark->dismiss();
    EXPECT_FALSE(mark->isVisible());
    EXPECT_TRUE(stored());
    timers.advance(10'000);
    // One change for showing and one for the tap. A third would mean that the display time, which
    // ran out during the last advance, had acted on a hint already dismissed.
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(CoachMarkTest, AFilledListHidesTheHintWithoutRememberingIt) {
    auto mark = overlay();
    mark->setShow(true);
    timers.advance(1000);
    ASSERT_TRUE(mark->isVisible());
    mark->setShow(false);  // the first note was recorded
    EXPECT_FALSE(mark->isVisible());
    mark->setShow(true);
    timers.advance(10'000);
    EXPECT_FALSE(mark->isVisible()) << "the same overlay does not decide again";
    EXPECT_FALSE(stored());

    auto nextRun = overlay();
    nextRun->setShow(true);
    // The flag was not stored, so a new overlay over the same store shows the hint after the usual
    // 500 ms.
    timers.advance(500);
    EXPECT_TRUE(nextRun->isVisible());
}

TEST_F(CoachMarkTest, AConditionThatTurnsFalseDuringTheDelayShowsNothing) {
    auto mark = overlay();
    mark->setShow(true);
    timers.advance(200);
    mark->setShow(false);
    timers.advance(10'000);
    EXPECT_FALSE(mark->isVisible());
    // The overlay counts as decided though it showed nothing, and the flag stays unset, which
    // leaves the hint to a later run.
    EXPECT_TRUE(mark->isDecided());
    EXPECT_FALSE(stored());
}

TEST_F(CoachMarkTest, AnOverlayGoneDuringTheDelayLeavesNothingBehind) {
    auto mark = overlay();
    mark->setShow(true);
    // Destroyed with the 500 ms still running. The advance goes far past them, so a timer left
    // behind would call into an object that is gone.
    mark.reset();
    EXPECT_NO_THROW(timers.advance(10'000));
    EXPECT_FALSE(stored());
}

TEST_F(CoachMarkTest, StoreFailures) {
    // A failed read shows nothing.
    class UnreadableStore : public InMemoryPreferencesStore {
    public:
        std::optional<bool> getBool(const QString&) const override {
            throw PreferencesError("preferences file is unreadable");
        }
    };
    // Put in place before the overlay is made, so that whenever the overlay reads the flag, the
    // read throws.
    CoachMarksService::setPreferences(std::make_shared<UnreadableStore>());
    auto unread = overlay();
    unread->setShow(true);
    timers.advance(10'000);
    EXPECT_FALSE(unread->isVisible());

    // A failed write still takes the bubble away; the hint may come back later.
    CoachMarksService::setPreferences(preferences);
    preferences->failWrites = true;
    auto unwritable = overlay();
    unwritable->setShow(true);
    timers.advance(600);
    ASSERT_TRUE(unwritable->isVisible());
    unwritable->dismiss();
    EXPECT_FALSE(unwritable->isVisible());
    EXPECT_FALSE(stored());
}

TEST_F(CoachMarkTest, TheServiceReadsAndWritesTheBooleanFlag) {
    EXPECT_FALSE(awaitTask(CoachMarksService::hasBeenShown()));
    EXPECT_TRUE(awaitTask(CoachMarksService::shouldShow()));
    // Written straight into the store, past the service. A QVariant would convert this text to
    // true, so the check shows that the stored type counts as well.
    preferences->values.insert("coach_mark_microphone", QStringLiteral("true"));
    EXPECT_FALSE(awaitTask(CoachMarksService::hasBeenShown())) << "a text is not the boolean flag";
    awaitTask(CoachMarksService::markAsShown());
    EXPECT_TRUE(awaitTask(CoachMarksService::hasBeenShown()));
    EXPECT_FALSE(awaitTask(CoachMarksService::shouldShow()));
}

}  // namespace quillora::test
