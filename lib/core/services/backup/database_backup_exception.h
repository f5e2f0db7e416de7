#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace quillora {

class L10n;

// A backup or restore that did not happen; the live database is as it was.
// Its message is English, for the logs; the user is told by its cause, in the language
// of the interface.
class DatabaseBackupException : public std::runtime_error {
public:
    enum class Reason {
        databaseNotFound,  // there is no database file to back up
        invalidFile,       // the picked or downloaded file is no restorable database
        failed,            // reading, writing or swapping failed; the message says why
        cancelled,         // the user stopped it
    };

    // What the user is told; `arguments` fill the cause's text in order.
    enum class Cause {
        databaseNotFound,
        copyFailed,
        notDatabase,
        damaged,
        newerVersion,      // the schema version
        unreadable,
        notUpgradable,
        incomplete,        // the missing tables and columns
        replaceFailed,
        deviceSettingsLost,
        cancelled,
        insecureAddress,
        insecureRedirect,
        tooLarge,          // the largest size allowed, in bytes
        saveFailed,
        timedOut,          // the seconds waited
        connectionFailed,
        downloadIncomplete,  // bytes received, bytes announced
    };

    DatabaseBackupException(Reason reason, Cause cause, const QString& message, QStringList arguments = {})
        : std::runtime_error(message.toStdString()),
          reason_(reason),
          cause_(cause),
          message_(message),
          arguments_(std::move(arguments)) {}

    Reason reason() const { return reason_; }
    Cause cause() const { return cause_; }
    const QString& message() const { return message_; }
    // The text for the user in the language of `l10n`.
    QString text(const L10n& l10n) const;

private:
    Reason reason_;
    Cause cause_;
    QString message_;
    QStringList arguments_;
};

}  // namespace quillora
