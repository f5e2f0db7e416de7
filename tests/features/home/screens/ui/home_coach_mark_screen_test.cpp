// The microphone hint on the home screen of a first run, in a real window under the X
// server: half a second after the empty list has loaded, a bubble in the accent colour lies
// below the recording panel, over the list, across the panel's width and reaching 60 px
// beyond it, with the hint in the interface's language; a tap on it takes it away for good.
// Pictures in English and German pass the glyph and clipping checks.
#include <QQuickItem>
#include <QQuickStyle>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "core/helpers/coach_marks_service.h"
#include "core/theme/app_theme.h"
#include "core/utils/logger.h"
#include "core/widgets/coach_mark_overlay_controller.h"
#include "fakes/fake_timer_scheduler.h"
#include "fakes/in_memory_preferences_store.h"
#include "features/home/screens/home_coach_mark.h"
#include "support/home_page_parts_rig.h"
#include "support/home_screen_window.h"
#include "support/home_test_rig.h"
#include "support/item_finder.h"

namespace quillora::test {
namespace {

const bool kMaterialStyle = [] {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return true;
}();

class HomeCoachMarkScreenTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the X server of scripts/test";
        Logger::setPrinter([](const QString&) {});
        CoachMarksService::setPreferences(preferences);
        rig.l10n.setLocale(QString::fromLatin1(GetParam()));
        coachMark = HomeCoachMark::create(rig.home(), rig.l10n.current().coachMarkMicrophone(), timers, &page);
        window.coachMark = coachMark;
    }
    void TearDown() override {
        CoachMarksService::setPreferences(nullptr);
        Logger::resetPrinter();
    }
    QQuickItem* find(const QString& name) const { return findItem(window.view.contentItem(), name); }

    std::shared_ptr<InMemoryPreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
    FakeTimerScheduler timers;
    QObject page;
    CoachMarkOverlayController* coachMark = nullptr;
    HomeTestRig rig;
    HomePagePartsRig parts{rig};
    HomeScreenWindow window{parts};
};

TEST_P(HomeCoachMarkScreenTest, TheBubbleLiesBelowTheRecordingPanelUntilTapped) {
    QQuickItem* root = window.show(QSize(900, 700), 400);
    ASSERT_TRUE(root) << window.error.toStdString();
    QQuickItem* bubble = find(QStringLiteral("coachMarkBubble"));
    QQuickItem* area = find(QStringLiteral("homeRecordingArea"));
    ASSERT_TRUE(bubble && area);
    EXPECT_FALSE(bubble->isVisible()) << "before the half second";

    timers.advance(500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bubble->opacity() == 1.0; }, 3000)) << "the bubble did not fade in";
    QTest::qWait(100);
    auto* message = find(QStringLiteral("coachMarkMessage"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->property("text").toString(), rig.l10n.current().coachMarkMicrophone());
    const QRectF areaRect = area->mapRectToScene(QRectF(0, 0, area->width(), area->height()));
    const QRectF bubbleRect = bubble->mapRectToScene(QRectF(0, 0, bubble->width(), bubble->height()));
    EXPECT_DOUBLE_EQ(bubbleRect.width(), areaRect.width()) << "across the panel's width";
    EXPECT_DOUBLE_EQ(bubbleRect.bottom(), areaRect.bottom() + 60) << "60 px beyond the panel's bottom edge";
    // Drawn, not clipped by the panel nor covered by the list: the part beyond the panel
    // shows the bubble's colour.
    const QImage shot = window.view.grabWindow();
    const qreal scale = window.view.devicePixelRatio();
    const QPointF beyond(bubbleRect.left() + 20, bubbleRect.bottom() - 6);
    ASSERT_GT(beyond.y(), areaRect.bottom() + 40);
    EXPECT_EQ(shot.pixelColor((beyond * scale).toPoint()).rgb(), AppTheme::primary().rgb());

    const QStringList problems = window.picture(QStringLiteral("home_coach_mark_%1").arg(GetParam()));
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();

    const QPointF centre = bubbleRect.center();
    QTest::mouseClick(&window.view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    EXPECT_FALSE(coachMark->isVisible());
    EXPECT_EQ(preferences->getBool(QStringLiteral("coach_mark_microphone")), std::optional<bool>(true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bubble->isVisible(); }, 3000)) << "the bubble did not fade out";
}

INSTANTIATE_TEST_SUITE_P(Languages, HomeCoachMarkScreenTest, ::testing::Values("en", "de"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace quillora::test
