/*
 * Finds the installation's device secret or makes one, trying the secure storage first and a file
 * second. loadOrCreate chooses the branch: a storage that answers without a secret leads to
 * loadFromSecureStorage, an unavailable one to loadFromFallbackFile. Both look in the file before
 * the preferences and generate a secret only when neither holds one. An old copy is dropped only
 * after the new place has been written.
 */
#include "core/services/security/device_secret_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <QDebug>

#include "core/services/security/secure_random.h"
#include "core/services/security/secure_storage.h"
#include "core/services/security/strict_base64.h"
#include "core/services/settings/preferences_store.h"
#include "core/storage/platform_directories.h"

namespace quillora {

namespace {

constexpr int secretBytes = 32;
constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

void printLine(const QString& line) { qInfo().noquote() << line; }

// 32 random bytes become 44 Base64 characters, so the secret can be kept as text. The log line
// tells that a secret was made, not its value.
QString newSecret() {
    const QString secret = StrictBase64::encode(SecureRandom::bytes(secretBytes));
    printLine(QStringLiteral("[CRYPTO] Generated new device secret"));
    return secret;
}

// Shared by all stores in the process, so the notice about the file is printed once however many
// stores exist.
std::atomic_bool g_fallbackAnnounced{false};

}  // namespace

DeviceSecretStore::DeviceSecretStore(std::shared_ptr<SecureStorage> secureStorage,
                                     std::shared_ptr<PreferencesStore> preferences, QString fallbackFilePath)
    : secureStorage_(std::move(secureStorage)),
      preferences_(std::move(preferences)),
      fallbackFilePath_(std::move(fallbackFilePath)) {}

QString DeviceSecretStore::defaultFallbackFilePath() {
    return QDir(PlatformDirectories::applicationSupport()).filePath(QStringLiteral("device_secret"));
}

QCoro::Task<QString> DeviceSecretStore::loadOrCreate() {
    std::optional<QString> fromSecureStorage;
    // A null storage pointer is handled like a storage that is unavailable.
    bool secureStorageAnswers = static_cast<bool>(secureStorage_);
    if (secureStorageAnswers) {
        try {
            fromSecureStorage = co_await secureStorage_->read(secretKey);
        } catch (const SecureStorageError& e) {
            // Only "unavailable" may lead to the file. Any other failure goes to the caller, since
            // a secret may exist that could not be read, and going on could create a second one.
            if (!e.unavailable()) throw;
            secureStorageAnswers = false;
        }
    }
    // An empty entry counts as no secret.
    if (fromSecureStorage && !fromSecureStorage->isEmpty()) co_return *fromSecureStorage;
    if (secureStorageAnswers) co_return co_await loadFromSecureStorage();
    co_return loadFromFallbackFile();
}

// The secure storage answers but holds no secret yet: take one from an older place or make one.
QCoro::Task<QString> DeviceSecretStore::loadFromSecureStorage() {
    const std::optional<QString> fromFile = readFallbackFile();
    // Asked only when the file gave nothing, so the removals below touch just the place the secret
    // came from.
    const std::optional<QString> fromPreferences = fromFile ? std::nullopt : legacyPreferenceSecret();
    const QString secret = fromFile ? *fromFile : fromPreferences ? *fromPreferences : newSecret();
    co_await secureStorage_->write(secretKey, secret);
    // Only a secret that reads back unchanged may leave its old place.
    const std::optional<QString> stored = co_await secureStorage_->read(secretKey);
    // A missing entry also differs from the secret and ends here, before either old copy is
    // removed.
    if (stored != secret) throw SecureStorageError(QStringLiteral("The device secret did not read back"), false);
    if (fromFile) QFile::remove(fallbackFilePath_);
    if (fromPreferences) forgetLegacyPreference();
    co_return secret;
}

QString DeviceSecretStore::loadFromFallbackFile() {
    if (!g_fallbackAnnounced.exchange(true))
        printLine(QStringLiteral("[CRYPTO] No secure storage available; the device secret is kept in an "
                                 "owner-only file: ") +
                  fallbackFilePath_);
    if (const auto existing = readFallbackFile()) return *existing;
    const std::optional<QString> fromPreferences = legacyPreferenceSecret();
    const QString secret = fromPreferences ? *fromPreferences : newSecret();
    // Written before the preference is forgotten: if this throws, the old copy is still there.
    writeFallbackFile(secret);
    if (fromPreferences) forgetLegacyPreference();
    return secret;
}

std::optional<QString> DeviceSecretStore::readFallbackFile() const {
    QFile file(fallbackFilePath_);
    if (!file.exists()) return std::nullopt;
    // A file that exists but cannot be opened throws instead of counting as absent; otherwise the
    // caller would go on to generate a different secret.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot read the device secret file %1: %2").arg(fallbackFilePath_, file.errorString()).toStdString());
    // A copy restored with loose permissions is tightened before use.
    if (file.permissions() & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser))
        file.setPermissions(ownerOnly);
    // Surrounding white space, such as a final newline, is not part of the secret. A file with
    // nothing else counts as holding none.
    const QString text = QString::fromUtf8(file.readAll()).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

void DeviceSecretStore::writeFallbackFile(const QString& secret) const {
    QDir().mkpath(QFileInfo(fallbackFilePath_).absolutePath());
    // The text goes to a neighbouring file and is renamed at the end, so a half-written secret
    // never stands under the final name.
    const QString temporary = fallbackFilePath_ + QStringLiteral(".tmp");
    // NewOnly refuses an existing file, so a leftover from an interrupted run has to go first.
    QFile::remove(temporary);
    QFile file(temporary);
    // Created owner-only from the start, so the secret is never readable by others.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot create the device secret file %1: %2").arg(temporary, file.errorString()).toStdString());
    const QByteArray bytes = secret.toUtf8();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    QFile::remove(fallbackFilePath_);  // only an empty file can be here: a real one was read first
    // QFile::rename does not overwrite, which is why the target was removed above. After a short
    // write, a failed flush or a failed rename the temporary copy is deleted too.
    if (!written || !QFile::rename(temporary, fallbackFilePath_)) {
        QFile::remove(temporary);
        throw std::runtime_error(
            QStringLiteral("Cannot write the device secret file %1").arg(fallbackFilePath_).toStdString());
    }
}

std::optional<QString> DeviceSecretStore::legacyPreferenceSecret() const {
    if (!preferences_) return std::nullopt;
    const std::optional<QString> value = preferences_->getString(secretKey);
    if (!value || value->isEmpty()) return std::nullopt;
    return value;
}

// Needs a preferences store; callers come here only after legacyPreferenceSecret returned a value,
// which proves there is one.
void DeviceSecretStore::forgetLegacyPreference() const { preferences_->remove(secretKey); }

}  // namespace quillora
