#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QString>
#include <QPointer>
#include <qcoro/qcorotask.h>

namespace quillora {

class AppLockService;
class L10n;
class L10nScope;

// The lock screen's verification: one request at a time; a refusal or failure leaves an
// error to show and the retry button.
class LockScreenController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool authenticating READ authenticating NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
public:
    // Texts in the language of `l10n` (English without one).
    LockScreenController(AppLockService& lock, bool useBiometric, L10nScope* l10n = nullptr, QObject* parent = nullptr);

    bool authenticating() const { return authenticating_; }
    QString errorText() const { return errorText_; }

    // Starts a verification unless one runs; the lock screen calls it after its first frame.
    Q_INVOKABLE void authenticate();
    QCoro::Task<void> authenticateTask();

signals:
    void changed();
    void unlocked();

private:
    L10n texts() const;

    AppLockService& lock_;
    QPointer<L10nScope> l10n_;
    bool useBiometric_;
    bool authenticating_ = false;
    QString errorText_;
    // Last: ends the tokens of work still under way before the other members go.
    LifeGuard guard_;
};

}  // namespace quillora
