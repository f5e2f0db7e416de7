/*
 * Follows the device secret through the three places it can live in: secure storage, a legacy
 * preferences entry, and a file used while secure storage is unavailable. Each test prepares some
 * of these places, calls load, and then inspects them directly. Every load builds a new store, so
 * a second one acts like a later start of the application. Whatever moves, an existing secret has
 * to come back unchanged, because values sealed under it cannot be opened with another.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include "core/services/security/device_secret_store.h"
#include "core/services/security/strict_base64.h"
#include "fakes/in_memory_preferences_store.h"
#include "fakes/in_memory_secure_storage.h"
#include "support/await_task.h"
#include "support/debug_output_capture.h"

namespace quillora::test {

namespace {

const QString key = DeviceSecretStore::secretKey;
const QString generated = QStringLiteral("[CRYPTO] Generated new device secret");
const QString legacySecret = QStringLiteral("bGGpNDA6KEMkZ3SfqI9iQBjvR4rnm6AcdsP9ARDaGbL=");

class DeviceSecretStoreTest : public ::testing::Test {
protected:
    QString filePath() const { return dir.filePath(QStringLiteral("device_secret")); }
    DeviceSecretStore makeStore() { return DeviceSecretStore(storage, preferences, filePath()); }
    // The temporary store lives until the end of the full expression, so the task is finished
    // before the store goes away.
    QString load() { return awaitTask(makeStore().loadOrCreate()); }
    QString fileContent() const {
        QFile f(filePath());
        // A file that cannot be opened reads as a null string, which compares equal to empty text;
        // tests that care about absence ask QFile::exists instead.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    std::shared_ptr<InMemorySecureStorage> storage = std::make_shared<InMemorySecureStorage>();
    std::shared_ptr<InMemoryPreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
};

}  // namespace

TEST_F(DeviceSecretStoreTest, FirstStartCreatesOneSecretInSecureStorageAndLaterStartsReuseIt) {
    DebugOutputCapture capture;
    const QString secret = load();
    // 32 random bytes become 44 Base64 characters: ten full groups of three bytes, then two bytes
    // with one padding sign.
    EXPECT_EQ(secret.size(), 44);
    EXPECT_EQ(StrictBase64::decode(secret).value_or(QByteArray()).size(), 32);
    EXPECT_EQ(storage->entries.value(key), secret);
    EXPECT_FALSE(preferences->contains(key));
    EXPECT_FALSE(QFile::exists(filePath()));
    EXPECT_EQ(load(), secret);
    // The capture spans both loads, so a single line shows that the second one generated nothing.
    EXPECT_EQ(capture.linesStartingWith(generated).size(), 1);
}

TEST_F(DeviceSecretStoreTest, MovesALegacyPreferenceSecretIntoSecureStorageOnce) {
    preferences->values.insert(key, legacySecret);
    DebugOutputCapture capture;
    EXPECT_EQ(load(), legacySecret);
    EXPECT_EQ(storage->entries.value(key), legacySecret);
    EXPECT_FALSE(preferences->contains(key));
    // The preference is gone by now, so this load can find the secret only in secure storage.
    EXPECT_EQ(load(), legacySecret);
    EXPECT_TRUE(capture.linesStartingWith(generated).isEmpty());
}

TEST_F(DeviceSecretStoreTest, KeepsTheLegacySecretWhenSecureStorageRefusesTheWrite) {
    preferences->values.insert(key, legacySecret);
    storage->failNextWrite();
    EXPECT_THROW(load(), SecureStorageError);
    // The old entry may be removed only after the new write has succeeded; otherwise a refused
    // write would lose the only copy.
    EXPECT_EQ(preferences->getString(key), legacySecret);
    EXPECT_EQ(load(), legacySecret);
}

TEST_F(DeviceSecretStoreTest, WithoutSecureStorageUsesAnOwnerOnlyFile) {
    storage->setUnavailable(true);
    preferences->values.insert(key, legacySecret);
    EXPECT_EQ(load(), legacySecret);
    EXPECT_EQ(fileContent(), legacySecret);
    // The comparison is exact, so group, other and execute bits are ruled out too. Qt reports the
    // rights of the owner and of the current user separately, hence four flags for read and write.
    EXPECT_EQ(QFile::permissions(filePath()), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                                  QFileDevice::WriteUser);
    EXPECT_FALSE(preferences->contains(key));
    EXPECT_EQ(load(), legacySecret);
    // A leftover temporary file would be a second copy of the secret on disk.
    EXPECT_FALSE(QFile::exists(filePath() + QStringLiteral(".tmp")));
}

TEST_F(DeviceSecretStoreTest, FallbackFileIsMovedIntoSecureStorageOnceOneAnswers) {
    storage->setUnavailable(true);
    const QString secret = load();
    ASSERT_EQ(fileContent(), secret);
    storage->setUnavailable(false);
    EXPECT_EQ(load(), secret);
    EXPECT_EQ(storage->entries.value(key), secret);
    // The file goes once secure storage holds the same secret, so the secret does not stay behind
    // in plain form.
    EXPECT_FALSE(QFile::exists(filePath()));
}

TEST_F(DeviceSecretStoreTest, LooseFallbackFilePermissionsAreTightened) {
    storage->setUnavailable(true);
    const QString secret = load();
    // Loosens the rights of a file that already holds the secret, as a copy or a restore might do.
    // The next load has to narrow them without replacing the content.
    QFile::setPermissions(filePath(), QFile::permissions(filePath()) | QFileDevice::ReadOther | QFileDevice::ReadGroup);
    EXPECT_EQ(load(), secret);
    EXPECT_FALSE(QFile::permissions(filePath()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup));
}

}  // namespace quillora::test
