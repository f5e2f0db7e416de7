#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/cloud/cloud_session.h"

namespace quillora {

class DeviceCryptoService;
class PreferencesStore;

// Keeps the sign-in session and the pending sign-in's code verifier in the preferences
// file, sealed with the device-bound key, so neither is ever on disk in the clear and a
// copied preferences file opens on no other installation. It also remembers the id of
// the last user signed in here (not a secret), to tell a returning user from another one.
class CloudSessionStore {
public:
    static inline const QString sessionKey = QStringLiteral("_quillora_cloud_session_v1");
    static inline const QString codeVerifierKey = QStringLiteral("_quillora_cloud_code_verifier_v1");
    static inline const QString lastUserKey = QStringLiteral("_quillora_cloud_last_user_v1");

    using CryptoSource = std::function<QCoro::Task<std::shared_ptr<DeviceCryptoService>>()>;

    CloudSessionStore(PreferencesStore& preferences, CryptoSource crypto);

    // None when nothing is stored or the stored value does not open here.
    QCoro::Task<std::optional<CloudSession>> loadSession();
    // Throws when sealing or writing fails.
    QCoro::Task<void> saveSession(CloudSession session);
    void clearSession();

    QCoro::Task<std::optional<QString>> loadCodeVerifier();
    QCoro::Task<void> saveCodeVerifier(QString verifier);
    void clearCodeVerifier();

    std::optional<QString> lastUserId() const;
    void setLastUserId(const QString& userId);

private:
    QCoro::Task<std::optional<QString>> openValue(QString key);
    QCoro::Task<void> sealValue(QString key, QString value);
    void removeQuietly(const QString& key);

    PreferencesStore& preferences_;
    CryptoSource cryptoSource_;
    std::shared_ptr<DeviceCryptoService> crypto_;
};

}  // namespace quillora
