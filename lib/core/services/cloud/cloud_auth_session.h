#pragma once

#include <QObject>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

#include "core/services/cloud/cloud_user.h"
#include "core/services/cloud/cloud_auth_exception.h"

namespace quillora {

// What start-up and the signed-in-user stream need of the cloud sign-in.
class CloudAuthSession : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CloudAuthSession() override = default;

    static inline const QString notInitializedMessage = QStringLiteral("CloudAuthService not initialized");

    // Sets up the backend client once; logs and skips when no backend is configured. Never throws.
    virtual QCoro::Task<void> initialize() = 0;
    virtual std::optional<CloudUser> currentUser() const = 0;
    // The current session's access token for the backend's REST calls; empty when
    // signed out. A secret: never logged or shown.
    virtual QString accessToken() const { return {}; }
    // False when there is no backend client: the stream of changes is then empty.
    virtual bool hasAuthStream() const = 0;

    // The one-time-code sign-in. Without a backend client both fail with a state error.
    virtual QCoro::Task<void> sendOtpCode(QString email) {
        throw CloudAuthException(CloudAuthException::Kind::notConfigured, notInitializedMessage);
        co_return;
    }
    virtual QCoro::Task<void> verifyOtpCode(QString email, QString code) {
        throw CloudAuthException(CloudAuthException::Kind::notConfigured, notInitializedMessage);
        co_return;
    }
    // Never throws; nothing happens without a backend client.
    virtual QCoro::Task<void> signOut() { co_return; }

signals:
    // A change of the sign-in: the user it carries, or none after a sign-out.
    void authStateChanged(std::optional<quillora::CloudUser> user);
    void authStreamEnded();
    void authStreamFailed(const QString& error);
};

}  // namespace quillora
