#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <utility>

#include "core/services/security/local_authentication.h"

namespace quillora::test {

// Local authentication with scripted answers; counts and records the requests.
class FakeLocalAuthentication : public LocalAuthentication {
public:
    bool canCheck = true;
    bool supported = true;
    QList<BiometricType> enrolled{BiometricType::fingerprint};
    // Answers each request; may throw to play a platform error or a refused request.
    std::function<QCoro::Task<bool>(const QString& reason, AuthenticationOptions)> answer =
        [](const QString&, AuthenticationOptions) -> QCoro::Task<bool> { co_return true; };
    bool throwPlatformErrorOnChecks = false;

    int requests = 0;
    QString lastReason;
    AuthenticationOptions lastOptions;

    QCoro::Task<bool> canCheckBiometrics() override {
        throwIfAsked();
        co_return canCheck;
    }
    QCoro::Task<bool> isDeviceSupported() override {
        throwIfAsked();
        co_return supported;
    }
    QCoro::Task<QList<BiometricType>> getAvailableBiometrics() override {
        throwIfAsked();
        // QCoro's promise moves from a non-const lvalue: the next call must see the list too.
        co_return std::as_const(enrolled);
    }
    QCoro::Task<bool> authenticate(QString reason, AuthenticationOptions options) override {
        ++requests;
        lastReason = reason;
        lastOptions = options;
        co_return co_await answer(reason, options);
    }

private:
    void throwIfAsked() const {
        if (throwPlatformErrorOnChecks) throw LocalAuthenticationError(QStringLiteral("NotEnrolled"), QStringLiteral("none"));
    }
};

}  // namespace quillora::test
