/*
 * Seals the session and the code verifier through a crypto service before they reach the
 * preferences, and opens them on the way back; the last user's id goes through unsealed. Loads and
 * saves share one crypto service, fetched from the source on first need. A value that does not
 * open loads as none, one that cannot be sealed throws, and a failed removal is only logged.
 */
#include "core/services/cloud/cloud_session_store.h"

#include <QJsonDocument>
#include <stdexcept>

#include "core/services/security/device_crypto_service.h"
#include "core/services/settings/preferences_store.h"
#include "core/utils/logger.h"

namespace quillora {

CloudSessionStore::CloudSessionStore(PreferencesStore& preferences, CryptoSource crypto)
    : preferences_(preferences), cryptoSource_(std::move(crypto)) {
    if (!cryptoSource_) cryptoSource_ = [] { return DeviceCryptoService::getInstance(); };
}

QCoro::Task<std::optional<QString>> CloudSessionStore::openValue(QString key) {
    const std::optional<QString> stored = preferences_.getString(key);
    // A missing or empty value ends here, so the crypto service is not fetched when there is
    // nothing to open.
    if (!stored || stored->isEmpty()) co_return std::nullopt;
    // A source that answers null is not remembered: the next call asks it again.
    if (!crypto_) {
        auto loading = cryptoSource_();
        crypto_ = co_await loading;
    }
    co_return crypto_ ? crypto_->decryptValue(*stored) : std::nullopt;
}

QCoro::Task<void> CloudSessionStore::sealValue(QString key, QString value) {
    if (!crypto_) {
        auto loading = cryptoSource_();
        crypto_ = co_await loading;
    }
    // A missing service and a failed sealing both end as no value, and the throw below comes
    // before the write, so what was stored earlier stays as it was.
    const std::optional<QString> sealed = crypto_ ? crypto_->encryptValue(value) : std::nullopt;
    if (!sealed) throw std::runtime_error("could not seal the sign-in session for storage");
    preferences_.setString(key, *sealed);
}

void CloudSessionStore::removeQuietly(const QString& key) {
    try {
        preferences_.remove(key);
    } catch (const std::exception& e) {
        Logger::print(QStringLiteral("[CLOUD_AUTH] Could not remove a stored sign-in value: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<std::optional<CloudSession>> CloudSessionStore::loadSession() {
    auto opening = openValue(sessionKey);
    const std::optional<QString> text = co_await opening;
    if (!text) {
        if (preferences_.contains(sessionKey))
            Logger::print(QStringLiteral("[CLOUD_AUTH] The stored session does not open on this device; signed out"));
        co_return std::nullopt;
    }
    // Text that is no JSON object parses to an empty one, which fromJson refuses for want of an
    // expiry.
    const auto session = CloudSession::fromJson(QJsonDocument::fromJson(text->toUtf8()).object());
    if (!session) Logger::print(QStringLiteral("[CLOUD_AUTH] The stored session is incomplete; signed out"));
    co_return session;
}

QCoro::Task<void> CloudSessionStore::saveSession(CloudSession session) {
    const QByteArray json = QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact);
    auto sealing = sealValue(sessionKey, QString::fromUtf8(json));
    co_await sealing;
}

void CloudSessionStore::clearSession() { removeQuietly(sessionKey); }

QCoro::Task<std::optional<QString>> CloudSessionStore::loadCodeVerifier() {
    auto opening = openValue(codeVerifierKey);
    co_return co_await opening;
}

QCoro::Task<void> CloudSessionStore::saveCodeVerifier(QString verifier) {
    auto sealing = sealValue(codeVerifierKey, verifier);
    co_await sealing;
}

void CloudSessionStore::clearCodeVerifier() { removeQuietly(codeVerifierKey); }

std::optional<QString> CloudSessionStore::lastUserId() const { return preferences_.getString(lastUserKey); }

void CloudSessionStore::setLastUserId(const QString& userId) { preferences_.setString(lastUserKey, userId); }

}  // namespace quillora
