#pragma once

#include <QMap>
#include <QString>

#include "core/services/security/secure_storage.h"

namespace quillora::test {

// SecureStorage in memory. It can play a machine without a credential store
// (`setUnavailable`) or one whose operations fail (`failNextWrite`).
class InMemorySecureStorage : public SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(const QString& key) override;
    QCoro::Task<void> write(const QString& key, const QString& value) override;
    QCoro::Task<void> remove(const QString& key) override;

    void setUnavailable(bool unavailable) { unavailable_ = unavailable; }
    void failNextWrite() { failNextWrite_ = true; }

    QMap<QString, QString> entries;
    int reads = 0;
    int writes = 0;

private:
    void throwIfUnavailable() const;

    bool unavailable_ = false;
    bool failNextWrite_ = false;
};

}  // namespace quillora::test
