// Finishing or skipping the first-run page stores its flag, watched by the diagnostics.
#include "features/onboarding/screens/onboarding_screen_controller.h"

#include <QSignalSpy>

#include "core/services/settings/settings_test_fixture.h"
#include "fakes/fake_timer_scheduler.h"
#include "features/onboarding/diagnostics/onboarding_diagnostics.h"
#include "features/onboarding/diagnostics/onboarding_diagnostics_sink.h"
#include "features/onboarding/services/onboarding_service.h"

namespace quillora::test {

namespace {

class CountingSink : public OnboardingDiagnosticsSink {
public:
    void addActionBreadcrumb(OnboardingAction action, int) override { breadcrumbs.append(onboardingActionName(action)); }
    void captureWarning(const QString& kind, const QString& subject, int, const QVariantMap&) override {
        warnings.append(kind + ":" + subject);
    }
    void captureAsyncError(OnboardingAsyncOperation operation, int, const QString&) override {
        warnings.append("async_error:" + onboardingAsyncOperationName(operation));
    }
    QStringList breadcrumbs;
    QStringList warnings;
};

class OnboardingScreenControllerTest : public SettingsTest {
protected:
    OnboardingService service{*settings, preferences};
    FakeTimerScheduler timers;
    CountingSink sink;
    OnboardingDiagnostics diagnostics{sink, timers};
    OnboardingScreenController controller{service, diagnostics};
};

}  // namespace

TEST_F(OnboardingScreenControllerTest, FinishingStoresTheFlagAndLeavesThePage) {
    QSignalSpy finished(&controller, &OnboardingScreenController::finished);
    awaitTask(controller.completeAsync());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(preferences->values.value(OnboardingService::completedKey), QVariant("true"));
    EXPECT_EQ(awaitTask(service.checkOnboardingStatus()), OnboardingStatus::hasTranscriptionConfig);
    EXPECT_EQ(sink.breadcrumbs, QStringList{"complete"});
    timers.advance(10'000);
    EXPECT_TRUE(sink.warnings.isEmpty());
    EXPECT_FALSE(controller.isBusy());
}

TEST_F(OnboardingScreenControllerTest, SkippingStoresItsOwnFlag) {
    QSignalSpy finished(&controller, &OnboardingScreenController::finished);
    awaitTask(controller.skipAsync());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(preferences->values.value(OnboardingService::skippedKey), QVariant("true"));
    EXPECT_FALSE(preferences->values.contains(OnboardingService::completedKey));
}

TEST_F(OnboardingScreenControllerTest, AFlagThatCannotBeStoredIsReportedAndTheUserGoesOn) {
    preferences->failWrites = true;
    QSignalSpy finished(&controller, &OnboardingScreenController::finished);
    awaitTask(controller.completeAsync());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(sink.warnings, QStringList{"async_error:completePersistence"});
    EXPECT_EQ(awaitTask(service.checkOnboardingStatus()), OnboardingStatus::needsOnboarding)
        << "the pages come back on the next start";
}

}  // namespace quillora::test
