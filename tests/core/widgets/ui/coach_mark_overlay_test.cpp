// The hint bubble over a control: fades in below it once shown, and a tap dismisses it.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>

#include "core/helpers/coach_marks_service.h"
#include "core/theme/app_theme.h"
#include "core/widgets/coach_mark_overlay_controller.h"
#include "fakes/fake_timer_scheduler.h"
#include "fakes/in_memory_preferences_store.h"

namespace quillora::test {

namespace {

// The Loader takes the place of the control the hint points at. Its 300 by 100 size gives the
// width and the far edge expected below, and setSource hands over the controller while the overlay
// is being created.
const char* const kPage = R"(
import QtQuick
Item {
    width: 400; height: 400
    required property var controller
    id: page
    Loader {
        x: 50; y: 50; width: 300; height: 100
        Component.onCompleted: setSource("qrc:/core/widgets/coach_mark_overlay.qml", {controller: page.controller})
    }
}
)";

}  // namespace

TEST(CoachMarkOverlayView, TheBubbleSitsBelowTheChildAndATapDismissesIt) {
    auto preferences = std::make_shared<InMemoryPreferencesStore>();
    CoachMarksService::setPreferences(preferences);
    FakeTimerScheduler timers;
    CoachMarkOverlayController controller("microphone", "This is your microphone. Tap to start recording.", true, 6,
                                          timers);
    // The theme type and the import path are set up before the page is created, because its Loader
    // loads the overlay's file during that creation.
    AppTheme::registerQmlType();
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setInitialProperties({{"controller", QVariant::fromValue<QObject*>(&controller)}});
    QQmlComponent probe(view.engine());
    probe.setData(kPage, QUrl(QStringLiteral("qrc:/coach_mark_overlay_page.qml")));
    // The page comes from a text and not from a file, so the component builds it and the view
    // takes the finished item. The page requires the controller, so it must be given at creation.
    view.setContent(QUrl(), &probe, probe.createWithInitialProperties(
                                        {{"controller", QVariant::fromValue<QObject*>(&controller)}}));
    ASSERT_NE(view.rootObject(), nullptr) << probe.errorString().toStdString();
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    auto* bubble = view.rootObject()->findChild<QQuickItem*>("coachMarkBubble");
    ASSERT_NE(bubble, nullptr);
    EXPECT_FALSE(bubble->isVisible());

    controller.setShow(true);
    timers.advance(500);
    ASSERT_TRUE(controller.isVisible());
    // The delay runs on the fake timers but the fade on real time, so the opacity is polled, for
    // at most 200 times 10 ms, about 2 seconds.
    for (int i = 0; i < 200 && bubble->opacity() < 1.0; ++i) QTest::qWait(10);
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_DOUBLE_EQ(bubble->opacity(), 1.0);
    EXPECT_DOUBLE_EQ(bubble->width(), 300.0) << "stretched across the child";
    // Measured from the top of the child, which is 100 px high, so the bubble ends at 160 whatever
    // its own height is.
    EXPECT_DOUBLE_EQ(bubble->y() + bubble->height(), 100.0 + 60.0) << "its far edge 60 px below the child";
    auto* message = view.rootObject()->findChild<QQuickItem*>("coachMarkMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->property("text").toString(), controller.message());

    // The click takes window coordinates, while the bubble's own are relative to it and the Loader
    // sits at 50, 50.
    const QPointF centre = bubble->mapToScene(QPointF(bubble->width() / 2, bubble->height() / 2));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    EXPECT_FALSE(controller.isVisible());
    EXPECT_EQ(preferences->getBool("coach_mark_microphone"), true);
    // The controller changes at once, but the bubble stays visible while it fades, so its leaving
    // is polled too.
    for (int i = 0; i < 200 && bubble->isVisible(); ++i) QTest::qWait(10);
    EXPECT_FALSE(bubble->isVisible()) << "faded out";
    // The service would otherwise hold on to this test's store for the tests that run after it.
    CoachMarksService::setPreferences(nullptr);
}

}  // namespace quillora::test
