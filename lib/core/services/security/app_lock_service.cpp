/*
 * Passes questions about user verification to a replaceable platform client and turns its
 * LocalAuthenticationError into a logged "no": false or an empty list. Other exceptions go on to
 * the caller. One instance serves the process, and it starts with the unavailable client until
 * setLocalAuthentication() provides another.
 */
#include "core/services/security/app_lock_service.h"

#include <QDebug>

#include "core/services/security/unavailable_local_authentication.h"

namespace quillora {

namespace {
void logLine(const QString& line) { qInfo().noquote() << line; }
QString textOf(const std::exception& e) { return QString::fromUtf8(e.what()); }
}  // namespace

AppLockService::AppLockService() : client_(std::make_shared<UnavailableLocalAuthentication>()) {}

AppLockService& AppLockService::instance() {
    static AppLockService service;
    return service;
}

void AppLockService::setLocalAuthentication(std::shared_ptr<LocalAuthentication> client) {
    // A null client brings back the unavailable one, so `client_` is never null and the methods
    // below call it unchecked.
    instance().client_ = client ? std::move(client) : std::make_shared<UnavailableLocalAuthentication>();
}

QCoro::Task<bool> AppLockService::isBiometricAvailable() {
    // The local copy keeps the client alive across the waits and puts both questions to the same
    // one, even if setLocalAuthentication() replaces it meanwhile.
    const auto client = client_;
    try {
        const bool canCheck = co_await client->canCheckBiometrics();
        const bool supported = co_await client->isDeviceSupported();
        // Both answers have been fetched by now; a first "no" does not skip the second question.
        co_return (canCheck && supported);
    } catch (const LocalAuthenticationError& e) {
        logLine(QStringLiteral("[AppLock] Error checking biometrics: ") + textOf(e));
        co_return false;
    }
}

QCoro::Task<bool> AppLockService::isLocalAuthenticationAvailable() {
    const auto client = client_;
    try {
        co_return co_await client->isDeviceSupported();
    } catch (const LocalAuthenticationError& e) {
        logLine(QStringLiteral("[AppLock] Error checking biometrics: ") + textOf(e));
        co_return false;
    }
}

QCoro::Task<QList<BiometricType>> AppLockService::getAvailableBiometrics() {
    const auto client = client_;
    try {
        co_return co_await client->getAvailableBiometrics();
    } catch (const LocalAuthenticationError& e) {
        logLine(QStringLiteral("[AppLock] Error getting biometrics: ") + textOf(e));
        // An empty list makes getBiometricTypeName() answer "Biometrics".
        co_return QList<BiometricType>();
    }
}

// The first match wins, whatever the order of the list: fingerprint and face together give "Face
// ID". Weak alone gives "Device credentials", while weak with strong, or an empty list, gives
// "Biometrics".
QString AppLockService::biometricTypeName(const QList<BiometricType>& enrolled) {
    if (enrolled.contains(BiometricType::face)) return QStringLiteral("Face ID");
    if (enrolled.contains(BiometricType::fingerprint)) return QStringLiteral("Fingerprint");
    if (enrolled.contains(BiometricType::iris)) return QStringLiteral("Iris");
    if (enrolled.contains(BiometricType::weak) && !enrolled.contains(BiometricType::strong))
        return QStringLiteral("Device credentials");
    return QStringLiteral("Biometrics");
}

QCoro::Task<QString> AppLockService::getBiometricTypeName() {
    co_return biometricTypeName(co_await getAvailableBiometrics());
}

// False covers both a refusal and a platform error; only the log tells them apart. `reason` is
// taken by value so that it lives in the coroutine's frame across the wait.
QCoro::Task<bool> AppLockService::authenticateWithBiometrics(QString reason, bool biometricOnly) {
    const auto client = client_;
    AuthenticationOptions options;
    options.biometricOnly = biometricOnly;
    try {
        co_return co_await client->authenticate(reason, options);
    } catch (const LocalAuthenticationError& e) {
        logLine(QStringLiteral("[AppLock] Authentication error: ") + textOf(e));
        co_return false;
    }
}

}  // namespace quillora
