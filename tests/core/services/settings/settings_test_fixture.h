#pragma once

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "core/database/app_database.h"
#include "core/services/security/device_crypto_service.h"
#include "core/services/security/device_secret_store.h"
#include "core/services/settings/settings_exception.h"
#include "core/services/settings/settings_service.h"
#include "fakes/in_memory_preferences_store.h"
#include "fakes/in_memory_secure_storage.h"
#include "support/await_task.h"
#include "support/database_settling.h"

namespace quillora::test {

// A settings store over a database in a temporary file, its secrets sealed under a
// device secret kept in an in-memory secure storage (shared by reopened instances).
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() { reopen(); }
    // Writes a test set off without awaiting them land while the store is still there.
    ~SettingsTest() override {
        if (database) settleDatabase(*database);
    }

    QString dbPath() const { return dir.filePath(QStringLiteral("quillora.db")); }

    // A new database connection and a new settings store over the same file and storage,
    // as a second start of the application sees them.
    void reopen() {
        settings.reset();
        if (database) awaitTask(database->close());
        const QString path = dbPath();
        database = std::make_unique<AppDatabase>([path] { return path; });
        settings = std::make_unique<SettingsService>(cryptoSource(), machineId);
        awaitTask(settings->initWithDatabase(*database));
    }

    SettingsService::CryptoSource cryptoSource() {
        return [this]() -> QCoro::Task<std::shared_ptr<DeviceCryptoService>> {
            ++cryptoRequests;
            DeviceSecretStore store(secureStorage, preferences, dir.filePath(QStringLiteral("device_secret")));
            co_return DeviceCryptoService::fromSecret(co_await store.loadOrCreate());
        };
    }

    // A second store over the same database whose sealing key cannot be had: every key read
    // and write fails. A failed load leaves the snapshot's other reads running on the store;
    // they end before it goes.
    std::shared_ptr<SettingsService> storeWithoutCrypto() {
        auto* store = new SettingsService(
            []() -> QCoro::Task<std::shared_ptr<DeviceCryptoService>> {
                throw SettingsException("the device key is not available");
                co_return std::shared_ptr<DeviceCryptoService>();
            },
            machineId);
        std::shared_ptr<SettingsService> owned(store, [this](SettingsService* s) {
            settleDatabase(*database);
            delete s;
        });
        awaitTask(store->initWithDatabase(*database));
        return owned;
    }

    std::optional<QString> rawRow(const QString& key) { return awaitTask(database->getSetting(key)); }
    void putRawRow(const QString& key, const QString& value) {
        awaitTask(database->setSetting(key, value));
        awaitTask(settings->initWithDatabase(*database));
    }

    void clearAllRows() {
        for (const QString& key : awaitTask(database->getAllSettings()).keys()) awaitTask(database->deleteSetting(key));
        reopen();
    }

    QTemporaryDir dir;
    std::shared_ptr<InMemorySecureStorage> secureStorage = std::make_shared<InMemorySecureStorage>();
    std::shared_ptr<InMemoryPreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
    SettingsService::MachineIdSource machineId = [] { return QStringLiteral("test-machine-id"); };
    int cryptoRequests = 0;
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<SettingsService> settings;
};

}  // namespace quillora::test
