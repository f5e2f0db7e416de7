/*
 * Keeps the state that decides between the home screen and the lock screen. `start` runs the first
 * check and follows the lifecycle; a pause is remembered, and the next resume checks again. Both
 * checks ask `lockWanted` and test their life token after each wait, before they touch a member.
 * The lock opens again through the `unlocked` signal of the controller that `createLockScreen`
 * makes.
 */
#include "app/lock/app_lock_wrapper_controller.h"

#include <QDebug>
#include <QPointer>

#include "core/services/security/app_lock_service.h"
#include "core/services/settings/settings_service.h"
#include "app/lock/lock_screen_controller.h"

namespace quillora {

AppLockWrapperController::Settings AppLockWrapperController::storedSettings() {
    return {[]() { return SettingsService::instance().getAppLockEnabled(); },
            []() { return SettingsService::instance().getAppLockUseBiometric(); }};
}

AppLockWrapperController::AppLockWrapperController(AppLockService& lock, Settings settings, L10nScope* l10n,
                                                   QObject* parent)
    : QObject(parent), lock_(lock), settings_(std::move(settings)), l10n_(l10n) {}

// Without an owner the new controller belongs to this wrapper. `lockScreen_` is a guarded pointer:
// if the previous owner has already deleted its controller, the delete meets null and does
// nothing.
QObject* AppLockWrapperController::createLockScreen(QObject* owner) {
    delete lockScreen_;  // the previous lock's
    auto* screen = new LockScreenController(lock_, useBiometric_, l10n_, owner ? owner : this);
    lockScreen_ = screen;
    connect(screen, &LockScreenController::unlocked, this, &AppLockWrapperController::onUnlocked);
    return screen;
}

void AppLockWrapperController::start(AppLifecycleObserver* lifecycle) {
    if (lifecycle)
        connect(lifecycle, &AppLifecycleObserver::phaseChanged, this, &AppLockWrapperController::onPhaseChanged);
    checkLockStatus();
}

QCoro::Task<bool> AppLockWrapperController::lockWanted() {
    // Copies: the wrapper may go away while a read is under way.
    const SettingReader readEnabled = settings_.lockEnabled;
    AppLockService* lock = &lock_;
    const bool enabled = co_await readEnabled();
    // The system is asked about its authentication only when the setting is on.
    if (!enabled) co_return false;
    const bool available = co_await lock->isLocalAuthenticationAvailable();
    if (available) co_return true;
    qInfo().noquote() << QStringLiteral("[AppLock] The lock is on, but this system cannot verify the user: not locking");
    co_return false;
}

QCoro::Task<void> AppLockWrapperController::checkLockStatus() {
    const LifeToken alive = guard_.token();
    const bool wanted = co_await lockWanted();
    if (!alive) co_return;
    const SettingReader readBiometric = settings_.useBiometric;
    const bool biometric = co_await readBiometric();
    if (!alive) co_return;
    // Set together after both reads and told with one signal, so `loading` does not end before the
    // lock is decided.
    locked_ = wanted;
    useBiometric_ = biometric;
    loading_ = false;
    emit changed();
}

void AppLockWrapperController::onPhaseChanged(AppLifecycleObserver::Phase phase) {
    using Phase = AppLifecycleObserver::Phase;
    // Inactive followed by paused still counts as one spell. The resume clears the flag before it
    // checks, so a second resume in a row starts nothing.
    if (phase == Phase::paused || phase == Phase::inactive) {
        wasPaused_ = true;
    } else if (phase == Phase::resumed && wasPaused_) {
        wasPaused_ = false;
        checkLockOnResume();
    }
}

QCoro::Task<void> AppLockWrapperController::checkLockOnResume() {
    const LifeToken alive = guard_.token();
    const bool wanted = co_await lockWanted();
    // The token comes first, since `locked_` may be read only while the wrapper lives.
    if (!alive || !wanted || locked_) co_return;
    locked_ = true;
    emit changed();
}

void AppLockWrapperController::onUnlocked() {
    // A repeated report of success changes nothing and sends no signal.
    if (!locked_) return;
    locked_ = false;
    emit changed();
}

}  // namespace quillora
