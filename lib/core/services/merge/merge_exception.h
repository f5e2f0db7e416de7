#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace quillora {

// Why a note merge stopped. Its message is shown to the user as it is.
class MergeException : public std::exception {
public:
    explicit MergeException(QString message);

    const QString& message() const { return message_; }
    // "MergeException: " and the message.
    QString toString() const;
    const char* what() const noexcept override { return what_.constData(); }

private:
    QString message_;
    QByteArray what_;
};

}  // namespace quillora
