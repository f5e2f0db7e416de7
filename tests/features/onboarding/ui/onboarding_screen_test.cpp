// The first-run page: its texts, and Continue storing the flag and leaving the page.
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include "core/services/settings/settings_test_fixture.h"
#include "fakes/fake_timer_scheduler.h"
#include "features/onboarding/diagnostics/onboarding_diagnostics.h"
#include "features/onboarding/diagnostics/onboarding_diagnostics_sink.h"
#include "features/onboarding/screens/onboarding_screen_controller.h"
#include "features/onboarding/services/onboarding_service.h"
#include "support/qml_page_view.h"

namespace quillora::test {

namespace {

// Clicks the Continue button of the real QML page and follows the press through the controller
// into the service and the diagnostics. The sink ends the diagnostics path and counts the presses
// handed to it. The service and the last check share one preferences object, so the flag is read
// as the raw stored value.
class SilentSink : public OnboardingDiagnosticsSink {
public:
    void addActionBreadcrumb(OnboardingAction, int) override { ++presses; }
    void captureWarning(const QString&, const QString&, int, const QVariantMap&) override {}
    void captureAsyncError(OnboardingAsyncOperation, int, const QString&) override {}
    int presses = 0;
};

}  // namespace

TEST_F(SettingsTest, OnboardingPageContinueStoresTheFlagAndFinishes) {
    // Each object is built from ones above it, and locals are destroyed in reverse, so the view
    // goes before the controller its QML uses.
    OnboardingService service(*settings, preferences);
    FakeTimerScheduler timers;
    SilentSink sink;
    OnboardingDiagnostics diagnostics(sink, timers);
    OnboardingScreenController controller(service, diagnostics);
    QmlPageView page(600, 700);
    const QString error = page.show(QUrl(QStringLiteral("qrc:/features/onboarding/screens/onboarding_screen.qml")),
                                    {{"controller", QVariant::fromValue<QObject*>(&controller)}});
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    QQuickItem* title = page.item("onboardingTitle");
    QQuickItem* next = page.item("onboardingContinue");
    ASSERT_TRUE(title && next);
    EXPECT_EQ(title->property("text").toString(), "Welcome to Quillora");
    EXPECT_EQ(next->property("text").toString(), "Continue");

    QSignalSpy finished(&controller, &OnboardingScreenController::finished);
    page.click(next);
    // The signal may already have come during the click. wait() looks only for a further one and
    // would then run out its five seconds, so the count is read first.
    ASSERT_TRUE(finished.count() == 1 || finished.wait(5000));
    EXPECT_EQ(sink.presses, 1);
    EXPECT_EQ(preferences->values.value(OnboardingService::completedKey), QVariant("true"));
}

}  // namespace quillora::test
