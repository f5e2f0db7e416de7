#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QPointer>
#include <functional>
#include <qcoro/qcorotask.h>

#include "app/app_lifecycle_observer.h"

namespace quillora {

class AppLockService;
class L10nScope;

// Whether the home screen or the lock screen shows. Locks at start and after every
// pause or inactive spell followed by a resume, while the lock setting is on, and only
// where the platform can verify the user: without local authentication a lock could
// never be opened again, so the setting then locks nothing.
class AppLockWrapperController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool locked READ locked NOTIFY changed)
    Q_PROPERTY(bool useBiometric READ useBiometric NOTIFY changed)
public:
    using SettingReader = std::function<QCoro::Task<bool>()>;
    struct Settings {
        SettingReader lockEnabled;
        SettingReader useBiometric;
    };
    // Over the settings service's app_lock_enabled and app_lock_use_biometric.
    static Settings storedSettings();

    // `l10n` gives the lock screen its texts (English without one).
    AppLockWrapperController(AppLockService& lock, Settings settings, L10nScope* l10n = nullptr,
                             QObject* parent = nullptr);

    // Reads the settings once; follows `lifecycle` (may be null) from now on.
    void start(AppLifecycleObserver* lifecycle);

    bool loading() const { return loading_; }
    bool locked() const { return locked_; }
    bool useBiometric() const { return useBiometric_; }

    // The lock screen verified the user.
    Q_INVOKABLE void onUnlocked();
    // A lock screen's controller for the current lock; it unlocks this wrapper on success.
    Q_INVOKABLE QObject* createLockScreen(QObject* owner);
    void onPhaseChanged(AppLifecycleObserver::Phase phase);

signals:
    void changed();

private:
    QCoro::Task<void> checkLockStatus();
    QCoro::Task<void> checkLockOnResume();
    QCoro::Task<bool> lockWanted();

    AppLockService& lock_;
    Settings settings_;
    L10nScope* l10n_;
    QPointer<QObject> lockScreen_;
    bool loading_ = true;
    bool locked_ = false;
    bool useBiometric_ = true;
    bool wasPaused_ = false;
    // Last: ends the tokens of work still under way before the other members go.
    LifeGuard guard_;
};

}  // namespace quillora
