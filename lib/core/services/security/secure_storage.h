#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace quillora {

// The secure storage did not answer or refused the operation. `unavailable()` tells
// that no secure storage exists here at all (for example a Linux session without a
// keyring), as opposed to a failure of one operation.
class SecureStorageError : public std::runtime_error {
public:
    SecureStorageError(const QString& message, bool unavailable)
        : std::runtime_error(message.toStdString()), unavailable_(unavailable) {}
    bool unavailable() const { return unavailable_; }

private:
    bool unavailable_;
};

// Named secrets of the current user, kept by the operating system's credential store.
// Values never reach a log or an error message.
class SecureStorage {
public:
    virtual ~SecureStorage() = default;

    // The secret under `key`, or nothing when no such entry exists.
    virtual QCoro::Task<std::optional<QString>> read(const QString& key) = 0;
    virtual QCoro::Task<void> write(const QString& key, const QString& value) = 0;
    // Removing an entry that does not exist succeeds.
    virtual QCoro::Task<void> remove(const QString& key) = 0;
};

}  // namespace quillora
