#pragma once

#include <QString>
#include <stdexcept>

namespace quillora {

// `remoteKeyExists`: a set-up found (or lost the race to) a key made on another device.
enum class SyncMasterKeyError { noRemoteKey, wrongPassphrase, remoteKeyExists };

inline QString syncMasterKeyErrorText(SyncMasterKeyError error) {
    switch (error) {
    case SyncMasterKeyError::noRemoteKey: return QStringLiteral("SyncMasterKeyError.noRemoteKey");
    case SyncMasterKeyError::wrongPassphrase: return QStringLiteral("SyncMasterKeyError.wrongPassphrase");
    case SyncMasterKeyError::remoteKeyExists: break;
    }
    return QStringLiteral("SyncMasterKeyError.remoteKeyExists");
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
