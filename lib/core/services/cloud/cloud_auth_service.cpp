/*
 * Keeps the user's cloud session: restores it at start, obtains it by an emailed code, renews it
 * before expiry and ends it on sign-out. initialize() comes first; until it has succeeded there is
 * no user or token, and sending or verifying a code throws. A new session passes through adopt(),
 * which stores it, puts it in memory and schedules the renewal. Coroutines that resume after the
 * object is gone are meant to stop at their LifeToken.
 */
#include "core/services/cloud/cloud_auth_service.h"

#include <QJsonObject>
#include <stdexcept>

#include "core/services/cloud/cloud_auth_exception.h"
#include "core/services/cloud/pkce_pair.h"
#include "core/utils/logger.h"

namespace quillora {

namespace {

// CloudAuthException keeps its message as UTF-8 through toStdString, so non-ASCII server text
// survives the way back.
QString textOf(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

CloudAuthService::CloudAuthService(Dependencies deps, QObject* parent)
    : CloudAuthSession(parent),
      config_(deps.config),
      store_(*deps.preferences, std::move(deps.crypto)),
      http_(deps.config, deps.network) {
    refreshTimer_.setSingleShot(true);
    // Firing does not mean the renewal is due: armRefreshTimer caps each wait, so an early wake
    // only arms the next one.
    connect(&refreshTimer_, &QTimer::timeout, this, [this] {
        // Timers stand still while the machine sleeps: look at the wall clock again.
        if (session_ && QDateTime::currentDateTimeUtc() < refreshAt_)
            armRefreshTimer();
        else
            refreshSession();
    });
}

CloudAuthService::~CloudAuthService() { guard_.end(); }

void CloudAuthService::requireInitialized() const {
    // Also thrown when loading the stored session failed, as initialized_ is set only after a
    // successful load.
    if (!initialized_) throw CloudAuthException(CloudAuthException::Kind::notConfigured, notInitializedMessage);
}

std::optional<CloudUser> CloudAuthService::currentUser() const {
    if (!initialized_ || !session_) return std::nullopt;
    return session_->user;
}

// Expiry is not checked here; keeping the token fresh is the refresh timer's work.
QString CloudAuthService::accessToken() const { return initialized_ && session_ ? session_->accessToken : QString(); }

QCoro::Task<void> CloudAuthService::initialize() {
    if (initialized_) co_return;
    if (!config_.isConfigured()) {
        Logger::print(QStringLiteral("[CLOUD_AUTH] Supabase not configured, skipping init"));
        co_return;
    }
    const LifeToken alive = guard_.token();
    try {
        auto loading = store_.loadSession();
        session_ = co_await loading;
        if (!alive) co_return;
        initialized_ = true;
        Logger::print(QStringLiteral("[CLOUD_AUTH] Supabase initialized"));
    } catch (const std::exception& e) {
        Logger::print(QStringLiteral("[CLOUD_AUTH] Init failed: ") + textOf(e));
        // initialized_ is still false here, so initialize() can be called again.
        session_.reset();
        co_return;
    }
    // A session restored past (or near) its expiry is renewed before anyone uses it.
    if (session_) {
        if (session_->expiresAt <= QDateTime::currentDateTimeUtc().addSecs(refreshMargin.count())) {
            // The result is not needed: refreshSession handles its own failures, and after a
            // network error the old session stays while a retry is armed.
            auto renewing = refreshSession();
            co_await renewing;
        } else {
            scheduleRefresh();
        }
    }
}

QCoro::Task<void> CloudAuthService::sendOtpCode(QString email) {
    requireInitialized();
    const PkcePair pkce = PkcePair::generate();
    // Stored before the request, so an exception while saving ends the call before a code is asked
    // for. The request carries only the challenge, not the verifier.
    auto keeping = store_.saveCodeVerifier(pkce.verifier);
    co_await keeping;
    const QJsonObject body{{"email", email},
                           {"create_user", true},
                           {"code_challenge", pkce.challenge},
                           {"code_challenge_method", "s256"}};
    auto sending = http_.post(QStringLiteral("otp"), {}, body);
    co_await sending;
}

QCoro::Task<void> CloudAuthService::verifyOtpCode(QString email, QString code) {
    requireInitialized();
    const LifeToken alive = guard_.token();
    const QJsonObject body{{"type", "email"}, {"email", email}, {"token", code}};
    auto verifying = http_.post(QStringLiteral("verify"), {}, body);
    // A wrong or expired code throws here, before any stored or in-memory state has changed.
    const QJsonObject answer = co_await verifying;
    if (!alive) co_return;
    const auto session = CloudSession::fromTokenAnswer(answer, QDateTime::currentDateTimeUtc());
    if (!session)
        throw CloudAuthException(CloudAuthException::Kind::malformed,
                                 QStringLiteral("The sign-in server answered without a session"));
    store_.clearCodeVerifier();
    const std::optional<QString> previous = store_.lastUserId();
    // Only a different known user triggers the clearing. The same user coming back keeps the sync
    // state, and after signOut() the id is empty because the clearing has already run.
    if (previous && !previous->isEmpty() && *previous != session->user.id) {
        // Runs before adopt(), so the new session does not start on the previous account's sync
        // state.
        auto clearing = runAccountSwitch();
        co_await clearing;
    }
    auto adopting = adopt(*session);
    co_await adopting;
    // Written after adopt(): if saving the session throws, the earlier id remains and the next
    // sign-in is still compared with it.
    store_.setLastUserId(session->user.id);
    emit authStateChanged(session->user);
}

QCoro::Task<void> CloudAuthService::adopt(CloudSession session) {
    // Saved before it replaces session_, so a failed save leaves the session in memory and its
    // timer as they were.
    auto saving = store_.saveSession(session);
    co_await saving;
    session_ = std::move(session);
    scheduleRefresh();
}

void CloudAuthService::scheduleRefresh() {
    refreshTimer_.stop();
    if (!session_) return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const qint64 remainingMs = now.msecsTo(session_->expiresAt);
    // Taking a margin of 60 s as an example, a token with 3600 s left is renewed after 3540 s and
    // one with 90 s left after 45 s. An expired one gives 0, so the timer fires at once.
    const qint64 marginMs = std::chrono::milliseconds(refreshMargin).count();
    // A short-lived token is renewed halfway, so a margin never exceeds its whole life.
    refreshAt_ = now.addMSecs(remainingMs > 2 * marginMs ? remainingMs - marginMs : std::max<qint64>(0, remainingMs / 2));
    armRefreshTimer();
}

void CloudAuthService::armRefreshTimer() {
    // Computed from the wall clock on each call. The wait is the time left until refreshAt_ but at
    // most wallClockCheck, so time spent asleep is noticed at the next wake-up.
    const qint64 dueMs = std::max<qint64>(0, QDateTime::currentDateTimeUtc().msecsTo(refreshAt_));
    refreshTimer_.start(std::chrono::milliseconds(std::min(dueMs, qint64(std::chrono::milliseconds(wallClockCheck).count()))));
}

// Leaves the last user id in place. signOut() clears that itself, while a refused renewal relies
// on it staying.
void CloudAuthService::dropSession() {
    refreshTimer_.stop();
    session_.reset();
    store_.clearSession();
}

QCoro::Task<bool> CloudAuthService::refreshSession() {
    // One renewal at a time. A second caller gets false at once, which says nothing about how the
    // running one will end.
    if (!initialized_ || !session_ || refreshing_) co_return false;
    const LifeToken alive = guard_.token();
    refreshing_ = true;
    // Copied so that the answer can be matched to the session it was asked for; session_ may be
    // dropped or replaced during the wait.
    const QString refreshToken = session_->refreshToken;
    bool renewed = false;
    try {
        auto renewing = http_.post(QStringLiteral("token"), {{"grant_type", "refresh_token"}},
                                   QJsonObject{{"refresh_token", refreshToken}});
        const QJsonObject answer = co_await renewing;
        if (!alive) co_return false;
        const auto session = CloudSession::fromTokenAnswer(answer, QDateTime::currentDateTimeUtc());
        if (!session)
            throw CloudAuthException(CloudAuthException::Kind::malformed,
                                     QStringLiteral("The sign-in server answered a renewal without a session"));
        // A sign-out while the renewal was under way wins.
        if (session_ && session_->refreshToken == refreshToken) {
            auto adopting = adopt(*session);
            co_await adopting;
            renewed = true;
        }
    } catch (const CloudAuthException& e) {
        if (!alive) co_return false;
        // No answer says nothing about the token, so the session is kept and the renewal is tried
        // again after retryDelay.
        if (e.kind() == CloudAuthException::Kind::network) {
            Logger::print(QStringLiteral("[CLOUD_AUTH] Temporary auth network error: ") + textOf(e));
            refreshTimer_.start(retryDelay);
        } else if (session_ && session_->refreshToken == refreshToken) {
            // The server no longer knows the session: this device is signed out, but the
            // same user signing in again finds its key and positions as they were.
            Logger::print(QStringLiteral("[CLOUD_AUTH] Session renewal refused, signed out: ") + textOf(e));
            dropSession();
            // Lowered before the signal, so a slot that reacts by signing in is not held up by a
            // renewal that is already over.
            refreshing_ = false;
            emit authStateChanged(std::nullopt);
            co_return false;
        }
    } catch (const std::exception& e) {
        if (!alive) co_return false;
        Logger::print(QStringLiteral("[CLOUD_AUTH] Session renewal failed: ") + textOf(e));
        // Failures of another kind, such as an exception while saving the session, also keep the
        // current session and retry.
        refreshTimer_.start(retryDelay);
    }
    refreshing_ = false;
    if (renewed) emit sessionRefreshed();
    co_return renewed;
}

// The callback is optional, and a standard exception from it is only logged, so neither sign-in
// nor sign-out is blocked by a failed clearing.
QCoro::Task<void> CloudAuthService::runAccountSwitch() {
    if (!accountSwitch_) co_return;
    try {
        auto clearing = accountSwitch_();
        co_await clearing;
    } catch (const std::exception& e) {
        Logger::print(QStringLiteral("[CLOUD_AUTH] Clearing the previous account's sync state failed: ") + textOf(e));
    }
}

QCoro::Task<void> CloudAuthService::signOut() {
    if (!initialized_) co_return;
    const LifeToken alive = guard_.token();
    // Copied before dropSession() erases it, because the logout call at the end still needs it.
    const QString token = session_ ? session_->accessToken : QString();
    const bool hadSession = session_.has_value();
    // The device is signed out first and the server told last, so signing out also works offline.
    dropSession();
    // Runs even without a session: after a refused renewal the previous user's sync state is still
    // there to clear.
    auto clearing = runAccountSwitch();
    co_await clearing;
    if (!alive) co_return;
    store_.clearCodeVerifier();
    try {
        store_.setLastUserId(QString());
    } catch (const std::exception& e) {
        Logger::print(QStringLiteral("[CLOUD_AUTH] signOut failed: ") + textOf(e));
    }
    // Sent only if a session was dropped here, so listeners hear nothing when the user was already
    // signed out.
    if (hadSession) emit authStateChanged(std::nullopt);
    if (token.isEmpty()) co_return;
    try {
        // The local scope ends this session only; the user's other devices stay signed in. A
        // failure is just logged, as the local sign-out is already complete.
        auto leaving = http_.post(QStringLiteral("logout"), {{"scope", "local"}}, QJsonObject(), token);
        co_await leaving;
    } catch (const std::exception& e) {
        if (alive) Logger::print(QStringLiteral("[CLOUD_AUTH] signOut failed: ") + textOf(e));
    }
}

}  // namespace quillora
