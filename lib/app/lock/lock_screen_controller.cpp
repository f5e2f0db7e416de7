/*
 * Verifies the user through the lock service and publishes the progress to the lock screen.
 * `authenticateTask` marks itself busy, builds the reason text from the name of the biometric
 * method, asks the service, and ends either with `unlocked` or with an error text and the busy
 * mark cleared.
 */
#include "app/lock/lock_screen_controller.h"

#include "core/services/security/app_lock_service.h"
#include "l10n/l10n_delegate.h"
#include "l10n/l10n_scope.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

LockScreenController::LockScreenController(AppLockService& lock, bool useBiometric, L10nScope* l10n, QObject* parent)
    : QObject(parent), lock_(lock), l10n_(l10n), useBiometric_(useBiometric) {}

L10n LockScreenController::texts() const { return l10n_ ? l10n_->current() : lookupL10n(QStringLiteral("en")); }

void LockScreenController::authenticate() { authenticateTask(); }

QCoro::Task<void> LockScreenController::authenticateTask() {
    // The flag is set before the first wait, so a second call made meanwhile ends here and opens
    // no second prompt.
    if (authenticating_) co_return;
    const LifeToken alive = guard_.token();
    authenticating_ = true;
    errorText_.clear();
    emit changed();
    try {
        const QString reason = texts().lockScreenUnlockReason(co_await lock_.getBiometricTypeName());
        if (!alive) co_return;
        const bool ok = co_await lock_.authenticateWithBiometrics(reason, useBiometric_);
        if (!alive) co_return;
        if (ok) {
            // No longer busy before `unlocked` goes out: a receiver may take the lock screen down,
            // and no member is used after that signal.
            authenticating_ = false;
            emit changed();
            emit unlocked();
            co_return;
        }
        errorText_ = texts().appLockAuthFailed();
    } catch (const std::exception& e) {
        const QString shown = loggedErrorText(texts(), std::current_exception(), QStringLiteral("[LockScreen] Authentication"));
        if (!alive) co_return;
        errorText_ = texts().lockScreenError(shown);
    }
    authenticating_ = false;
    emit changed();
}

}  // namespace quillora
