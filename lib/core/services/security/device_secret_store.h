#pragma once

#include <QString>
#include <memory>

#include <qcoro/qcorotask.h>

namespace quillora {

class SecureStorage;
class PreferencesStore;

// Where the installation's device secret lives: the operating system's secure
// storage, or, where none answers, a file readable only by the user. A secret left
// by older versions in the preferences store (or in the file, once a secure storage
// appears) is moved over once and removed from its old place.
class DeviceSecretStore {
public:
    static inline const QString secretKey = QStringLiteral("_quillora_device_secret_v1");

    DeviceSecretStore(std::shared_ptr<SecureStorage> secureStorage, std::shared_ptr<PreferencesStore> preferences,
                      QString fallbackFilePath);

    // "device_secret" in the application-support directory.
    static QString defaultFallbackFilePath();

    // The stored secret text, creating and storing a new one when there is none.
    // Failures (unwritable storage, unreadable file) are thrown; nothing is replaced
    // on a failure.
    QCoro::Task<QString> loadOrCreate();

private:
    QCoro::Task<QString> loadFromSecureStorage();
    QString loadFromFallbackFile();
    std::optional<QString> readFallbackFile() const;
    void writeFallbackFile(const QString& secret) const;
    std::optional<QString> legacyPreferenceSecret() const;
    void forgetLegacyPreference() const;

    std::shared_ptr<SecureStorage> secureStorage_;
    std::shared_ptr<PreferencesStore> preferences_;
    QString fallbackFilePath_;
};

}  // namespace quillora
