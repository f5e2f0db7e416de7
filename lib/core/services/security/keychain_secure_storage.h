#pragma once

#include <chrono>

#include "core/services/security/secure_storage.h"

namespace quillora {

// SecureStorage on qtkeychain: the Windows credential store, the Secret Service on
// Linux. Its plaintext fallback is switched off: without a credential store every
// operation fails with an "unavailable" SecureStorageError.
class KeychainSecureStorage : public SecureStorage {
public:
    explicit KeychainSecureStorage(QString service = QStringLiteral("com.quillora.app"),
                                   std::chrono::milliseconds timeout = std::chrono::seconds(15));

    QCoro::Task<std::optional<QString>> read(const QString& key) override;
    QCoro::Task<void> write(const QString& key, const QString& value) override;
    QCoro::Task<void> remove(const QString& key) override;

private:
    QString service_;
    std::chrono::milliseconds timeout_;
};

}  // namespace quillora
