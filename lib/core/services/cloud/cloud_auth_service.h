#pragma once

#include "core/utils/life_guard.h"
#include <QDateTime>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/cloud/cloud_auth_session.h"
#include "core/services/cloud/auth_http_client.h"
#include "core/services/cloud/cloud_session.h"
#include "core/services/cloud/cloud_session_store.h"
#include "core/services/sync/backend_config.h"

class QNetworkAccessManager;

namespace quillora {

class PreferencesStore;

// The account with the hosted backend: signs in with a one-time code sent by e-mail
// (with a PKCE challenge), keeps the session sealed on this device, restores it at start,
// renews the access token before it expires and signs out. The sync engine and the key
// service read the session through `currentUser` and `accessToken`.
class CloudAuthService : public CloudAuthSession {
    Q_OBJECT
public:
    // Runs before another account takes this device's place (a sign-out, or a different
    // user signing in), so no key or sync position of one account serves the next.
    using AccountSwitch = std::function<QCoro::Task<void>()>;

    struct Dependencies {
        BackendConfig config;
        PreferencesStore* preferences = nullptr;
        CloudSessionStore::CryptoSource crypto;  // the device-bound sealing; the shared one when empty
        QNetworkAccessManager* network = nullptr;
    };

    // How long before its expiry a long-lived access token is renewed.
    static constexpr std::chrono::seconds refreshMargin{60};
    // The wait before a renewal that failed for want of a network is tried again.
    static constexpr std::chrono::seconds retryDelay{30};
    // The longest the renewal timer waits before it compares the expiry with the clock.
    static constexpr std::chrono::seconds wallClockCheck{30};

    explicit CloudAuthService(Dependencies deps, QObject* parent = nullptr);
    ~CloudAuthService() override;

    QCoro::Task<void> initialize() override;
    bool isInitialized() const { return initialized_; }
    std::optional<CloudUser> currentUser() const override;
    QString accessToken() const override;
    bool hasAuthStream() const override { return initialized_; }

    QCoro::Task<void> sendOtpCode(QString email) override;
    QCoro::Task<void> verifyOtpCode(QString email, QString code) override;
    QCoro::Task<void> signOut() override;
    // Renews the access token now; false when there is no session or the renewal failed.
    QCoro::Task<bool> refreshSession();

    void setAccountSwitchHandler(AccountSwitch handler) { accountSwitch_ = std::move(handler); }
    void setTimeout(std::chrono::milliseconds timeout) { http_.setTimeout(timeout); }

signals:
    // A renewal has replaced the session's tokens (same user).
    void sessionRefreshed();

private:
    void requireInitialized() const;
    QCoro::Task<void> adopt(CloudSession session);
    void scheduleRefresh();
    void armRefreshTimer();
    void dropSession();
    QCoro::Task<void> runAccountSwitch();

    BackendConfig config_;
    CloudSessionStore store_;
    AuthHttpClient http_;
    bool initialized_ = false;
    std::optional<CloudSession> session_;
    QTimer refreshTimer_;
    QDateTime refreshAt_;
    bool refreshing_ = false;
    AccountSwitch accountSwitch_;
    LifeGuard guard_;
};

}  // namespace quillora
