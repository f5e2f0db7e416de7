#pragma once

#include <QString>
#include <stdexcept>

namespace quillora {

// A backup or restore that did not happen; the live database is as it was.
class DatabaseBackupException : public std::runtime_error {
public:
    enum class Reason {
        databaseNotFound,  // there is no database file to back up
        invalidFile,       // the picked or downloaded file is no restorable database
        failed,            // reading, writing or swapping failed; the message says why
        cancelled,         // the user stopped it
    };

    DatabaseBackupException(Reason reason, const QString& message)
        : std::runtime_error(message.toStdString()), reason_(reason), message_(message) {}

    Reason reason() const { return reason_; }
    const QString& message() const { return message_; }

private:
    Reason reason_;
    QString message_;
};

}  // namespace quillora
