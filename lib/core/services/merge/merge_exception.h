#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace quillora {

// Why a note merge stopped. Its message is shown to the user as it is. A merge stopped
// because its recordings could not be found, copied or joined says so: nothing of it was
// stored, and every source note keeps its recording.
class MergeException : public std::exception {
public:
    enum class Cause { other, recordingsNotJoined };

    explicit MergeException(QString message, Cause cause = Cause::other);

    const QString& message() const { return message_; }
    Cause cause() const { return cause_; }
    // "MergeException: " and the message.
    QString toString() const;
    const char* what() const noexcept override { return what_.constData(); }

private:
    QString message_;
    Cause cause_;
    QByteArray what_;
};

}  // namespace quillora
