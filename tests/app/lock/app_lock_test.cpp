/*
 * Checks the app lock against a scripted authenticator, from the service that puts the questions
 * to it up to the two controllers behind the screens. The wrapper reads its settings
 * asynchronously, locks at start if they say so, and from then on locks on the resume that follows
 * a pause or inactive spell. The lock screen runs one verification at a time through the service
 * and emits unlocked on success; the tests call the wrapper's onUnlocked() themselves. The service
 * is shared by the whole process, so every test installs its own authenticator first and removes
 * it at the end.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorotimer.h>

#include "app/app_lifecycle_observer.h"
#include "core/services/security/app_lock_service.h"
#include "app/lock/app_lock_wrapper_controller.h"
#include "app/lock/lock_screen_controller.h"
#include "fakes/fake_local_authentication.h"
#include "support/await_task.h"
#include "support/debug_output_capture.h"

namespace quillora::test {
namespace {

using Phase = AppLifecycleObserver::Phase;

// The shared service over a fresh client per test; the platform default comes back after.
class AppLockTest : public ::testing::Test {
protected:
    // auth is declared further down but already exists here, since members are initialised before
    // the constructor body runs.
    AppLockTest() { AppLockService::setLocalAuthentication(auth); }
    ~AppLockTest() override { AppLockService::setLocalAuthentication(nullptr); }

    // The wrapper gets functions, not values, and they read the fixture's flags when called. A
    // test must therefore set lockEnabled before startedWrapper(), and the wrapper must not
    // outlive the fixture.
    AppLockWrapperController::Settings settings() {
        return {[this]() -> QCoro::Task<bool> { co_return lockEnabled; },
                [this]() -> QCoro::Task<bool> { co_return useBiometric; }};
    }
    // A wrapper that has read its settings.
    std::unique_ptr<AppLockWrapperController> startedWrapper(AppLifecycleObserver* lifecycle = nullptr) {
        auto wrapper = std::make_unique<AppLockWrapperController>(AppLockService::instance(), settings());
        // The spy is connected before start(), so a change signalled early is not missed. The wait
        // is skipped if the settings were read at once.
        QSignalSpy changed(wrapper.get(), &AppLockWrapperController::changed);
        wrapper->start(lifecycle);
        if (wrapper->loading()) { EXPECT_TRUE(changed.wait(2000)); }
        return wrapper;
    }
    // Runs the event loop for a moment so that reactions to a phase change can finish. Checks that
    // nothing locked need it as well, or they would pass before the reaction had its chance.
    static void settle() { QTest::qWait(20); }

    std::shared_ptr<FakeLocalAuthentication> auth = std::make_shared<FakeLocalAuthentication>();
    bool lockEnabled = false;
    bool useBiometric = true;
};

TEST_F(AppLockTest, BiometricTypeNamesFollowWhatIsEnrolled) {
    struct Case {
        QList<BiometricType> enrolled;
        const char* name;
    } cases[] = {
        {{BiometricType::fingerprint, BiometricType::face}, "Face ID"},
        {{BiometricType::strong, BiometricType::fingerprint}, "Fingerprint"},
        {{BiometricType::iris}, "Iris"},
        {{BiometricType::weak}, "Device credentials"},
        {{BiometricType::weak, BiometricType::strong}, "Biometrics"},
        {{}, "Biometrics"},
    };
    for (const Case& c : cases) EXPECT_EQ(AppLockService::biometricTypeName(c.enrolled), c.name);
}

TEST_F(AppLockTest, PlatformErrorsReadAsNoAndAreLogged) {
    AppLockService& lock = AppLockService::instance();
    EXPECT_TRUE(awaitTask(lock.isBiometricAvailable()));
    auth->canCheck = false;
    EXPECT_FALSE(awaitTask(lock.isBiometricAvailable()));
    EXPECT_TRUE(awaitTask(lock.isLocalAuthenticationAvailable()));  // a PIN still verifies

    auth->throwPlatformErrorOnChecks = true;
    auth->answer = [](const QString&, AuthenticationOptions) -> QCoro::Task<bool> {
        throw LocalAuthenticationError("LockedOut", "too many attempts");
        // Never reached, but it makes the lambda a coroutine. The error then surfaces where the
        // task is awaited, not from the call that creates it.
        co_return true;
    };
    // Capturing starts after the calls above, so the counts of one below belong to the three
    // failing calls alone.
    DebugOutputCapture capture;
    EXPECT_FALSE(awaitTask(lock.isBiometricAvailable()));
    EXPECT_TRUE(awaitTask(lock.getAvailableBiometrics()).isEmpty());
    EXPECT_FALSE(awaitTask(lock.authenticateWithBiometrics("why", true)));
    EXPECT_EQ(capture.linesStartingWith("[AppLock] Error checking biometrics: ").size(), 1);
    EXPECT_EQ(capture.linesStartingWith("[AppLock] Error getting biometrics: ").size(), 1);
    EXPECT_EQ(capture.linesStartingWith("[AppLock] Authentication error: LockedOut").size(), 1);
    // The fake keeps the options of a request even when its answer throws, so they can still be
    // checked here.
    EXPECT_TRUE(auth->lastOptions.biometricOnly);
    EXPECT_TRUE(auth->lastOptions.stickyAuth);
    EXPECT_TRUE(auth->lastOptions.sensitiveTransaction);
    EXPECT_TRUE(auth->lastOptions.useErrorDialogs);
}

TEST_F(AppLockTest, WithoutTheSettingTheHomeShowsAndPausesChangeNothing) {
    AppLifecycleObserver lifecycle;
    auto wrapper = startedWrapper(&lifecycle);
    EXPECT_FALSE(wrapper->loading());
    EXPECT_FALSE(wrapper->locked());
    // Hiding and showing is the same pair that locks the wrapper when the setting is on.
    lifecycle.setWindowVisible(false);
    lifecycle.setWindowVisible(true);
    settle();
    EXPECT_FALSE(wrapper->locked());
}

TEST_F(AppLockTest, WithTheSettingOnItLocksAtStartAndAfterAPauseOrInactiveSpellOnly) {
    lockEnabled = true;
    useBiometric = false;
    AppLifecycleObserver lifecycle;
    auto wrapper = startedWrapper(&lifecycle);
    EXPECT_TRUE(wrapper->locked());
    // useBiometric is only passed on to the lock screen's side; switching it off does not switch
    // off the lock.
    EXPECT_FALSE(wrapper->useBiometric());
    wrapper->onUnlocked();
    EXPECT_FALSE(wrapper->locked());

    // A resume that follows no pause does not lock.
    wrapper->onPhaseChanged(Phase::resumed);
    settle();
    EXPECT_FALSE(wrapper->locked());

    for (Phase away : {Phase::paused, Phase::inactive}) {
        wrapper->onPhaseChanged(away);
        settle();
        EXPECT_FALSE(wrapper->locked()) << int(away);  // locks on the way back, not on the way out
        wrapper->onPhaseChanged(Phase::resumed);
        settle();
        EXPECT_TRUE(wrapper->locked()) << int(away);
        // Unlocks again so that the second pass also starts from an open wrapper and its lock is
        // its own.
        wrapper->onUnlocked();
    }

    // The real observer: hiding the window to the tray and showing it again.
    lifecycle.setWindowVisible(false);
    lifecycle.setWindowVisible(true);
    settle();
    EXPECT_TRUE(wrapper->locked());
}

TEST_F(AppLockTest, OnASystemThatCannotVerifyTheUserTheSettingLocksNobodyOut) {
    // Replaces the fake the fixture installed. With no way to verify the user, a lock could never
    // be opened again, so the wrapper stays open both at start and after a pause, and says so in
    // the log.
    AppLockService::setLocalAuthentication(nullptr);  // the platform's own: none on Linux
    lockEnabled = true;
    DebugOutputCapture capture;
    auto wrapper = startedWrapper();
    EXPECT_FALSE(wrapper->locked());
    wrapper->onPhaseChanged(Phase::paused);
    wrapper->onPhaseChanged(Phase::resumed);
    settle();
    EXPECT_FALSE(wrapper->locked());
    EXPECT_FALSE(capture.linesStartingWith("[AppLock] The lock is on").isEmpty());
    // And the vault's cached key is never offered there.
    EXPECT_FALSE(awaitTask(AppLockService::instance().isBiometricAvailable()));
}

TEST_F(AppLockTest, TheLockScreenVerifiesOnceAtATimeAndReportsFailures) {
    // Counts the requests allowed to finish: each one waits until it is above zero and uses up
    // one. The lambda refers to these locals, so the held request has to end before the test does.
    int release = 0;
    bool answer = false;
    auth->enrolled = {BiometricType::weak};
    auth->answer = [&](const QString&, AuthenticationOptions) -> QCoro::Task<bool> {
        while (release == 0) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        --release;
        co_return answer;
    };
    LockScreenController screen(AppLockService::instance(), /*useBiometric=*/true);
    QSignalSpy unlocked(&screen, &LockScreenController::unlocked);

    screen.authenticate();
    screen.authenticate();  // a second tap while one runs
    settle();
    EXPECT_TRUE(screen.authenticating());
    // The reason names what is enrolled: weak alone gives the device credentials wording.
    EXPECT_EQ(auth->lastReason, "Unlock Quillora with Device credentials");
    release = 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!screen.authenticating()); }, 2000));
    // One request for two taps: the second was dropped, not queued behind the first.
    EXPECT_EQ(auth->requests, 1);
    EXPECT_EQ(screen.errorText(), "Authentication failed");
    EXPECT_EQ(unlocked.count(), 0);

    // A request the platform refuses outright (a biometric-only request on a PIN-only machine).
    auth->answer = [](const QString&, AuthenticationOptions) -> QCoro::Task<bool> {
        throw std::runtime_error("biometricOnly is not supported");
        co_return true;
    };
    // Awaiting the task itself means the screen has its final state on return, so there is no
    // polling as there was after authenticate().
    awaitTask(screen.authenticateTask());
    // A failure of no kind known to the screen: its English words are only logged.
    EXPECT_EQ(screen.errorText(), "Error: Unknown error");

    auth->answer = [](const QString&, AuthenticationOptions) -> QCoro::Task<bool> { co_return true; };
    awaitTask(screen.authenticateTask());
    // The total over all three attempts, so neither failure emitted unlocked. The success also has
    // to clear the error text left by the attempt before it.
    EXPECT_EQ(unlocked.count(), 1);
    EXPECT_TRUE(screen.errorText().isEmpty());
    EXPECT_TRUE(auth->lastOptions.biometricOnly);
}

}  // namespace
}  // namespace quillora::test
