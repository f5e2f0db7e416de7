#pragma once

#include <QString>
#include <stdexcept>

namespace quillora {

enum class SyncMasterKeyError { noRemoteKey, wrongPassphrase };

inline QString syncMasterKeyErrorText(SyncMasterKeyError error) {
    return error == SyncMasterKeyError::noRemoteKey ? QStringLiteral("SyncMasterKeyError.noRemoteKey")
                                                    : QStringLiteral("SyncMasterKeyError.wrongPassphrase");
}

// Set-up and unlock failures the sync settings tell apart.
class SyncMasterKeyException : public std::runtime_error {
public:
    SyncMasterKeyException(SyncMasterKeyError error, const QString& message)
        : std::runtime_error(QStringLiteral("SyncMasterKeyException(%1): %2")
                                 .arg(syncMasterKeyErrorText(error), message)
                                 .toStdString()),
          error_(error),
          message_(message) {}

    SyncMasterKeyError error() const { return error_; }
    const QString& message() const { return message_; }

private:
    SyncMasterKeyError error_;
    QString message_;
};

}  // namespace quillora
