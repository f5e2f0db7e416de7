#pragma once

#include "core/services/security/local_authentication.h"

namespace quillora {

// The platforms without a user-verification service the application can reach (Linux
// desktops): nothing can be checked and every request is refused as not available.
class UnavailableLocalAuthentication : public LocalAuthentication {
public:
    QCoro::Task<bool> canCheckBiometrics() override { co_return false; }
    QCoro::Task<bool> isDeviceSupported() override { co_return false; }
    QCoro::Task<QList<BiometricType>> getAvailableBiometrics() override { co_return QList<BiometricType>(); }
    QCoro::Task<bool> authenticate(QString, AuthenticationOptions) override {
        throw LocalAuthenticationError(QStringLiteral("NotAvailable"),
                                       QStringLiteral("No local authentication is available on this system"));
        co_return false;
    }
};

}  // namespace quillora
