#pragma once

#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

#include "core/services/security/local_authentication.h"

namespace quillora {

// The one gate to the platform's user verification, shared by the lock screen and the
// home screen's vault unlock. Platform errors are logged and read as "no".
class AppLockService {
public:
    static AppLockService& instance();
    // Replaces the platform client (tests, or a platform that has one).
    static void setLocalAuthentication(std::shared_ptr<LocalAuthentication> client);

    // Both "can check biometrics" and "device supported", asked in that order.
    QCoro::Task<bool> isBiometricAvailable();
    // Any local authentication at all (a PIN counts): without it a lock could never open.
    QCoro::Task<bool> isLocalAuthenticationAvailable();
    QCoro::Task<QList<BiometricType>> getAvailableBiometrics();
    QCoro::Task<QString> getBiometricTypeName();
    static QString biometricTypeName(const QList<BiometricType>& enrolled);
    QCoro::Task<bool> authenticateWithBiometrics(QString reason, bool biometricOnly = false);

private:
    AppLockService();
    std::shared_ptr<LocalAuthentication> client_;
};

}  // namespace quillora
