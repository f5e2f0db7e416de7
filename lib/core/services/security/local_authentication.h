#pragma once

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace quillora {

// The platform refused a local-authentication request with one of its own error codes
// (not enrolled, locked out, not available, ...).
class LocalAuthenticationError : public std::runtime_error {
public:
    LocalAuthenticationError(const QString& code, const QString& message)
        : std::runtime_error((code + QStringLiteral(": ") + message).toStdString()), code_(code) {}
    const QString& code() const { return code_; }

private:
    QString code_;
};

enum class BiometricType { face, fingerprint, iris, strong, weak };

struct AuthenticationOptions {
    bool useErrorDialogs = true;
    bool stickyAuth = true;
    bool sensitiveTransaction = true;
    bool biometricOnly = false;
};

// The operating system's verification of the user at the machine (on Windows, Hello:
// face, fingerprint or PIN). Failures the platform names throw LocalAuthenticationError;
// any other exception means the request itself was refused.
class LocalAuthentication {
public:
    virtual ~LocalAuthentication() = default;

    virtual QCoro::Task<bool> canCheckBiometrics() = 0;
    virtual QCoro::Task<bool> isDeviceSupported() = 0;
    virtual QCoro::Task<QList<BiometricType>> getAvailableBiometrics() = 0;
    // Whether the user proved to be who they are, after seeing `reason`.
    virtual QCoro::Task<bool> authenticate(QString reason, AuthenticationOptions options) = 0;
};

}  // namespace quillora
