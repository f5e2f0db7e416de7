#pragma once

#include <QString>
#include <stdexcept>

namespace quillora {

// Nothing could be shared; the message is for the user.
class ShareException : public std::runtime_error {
public:
    explicit ShareException(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }
    // "ShareException: " and the message.
    QString toString() const { return QStringLiteral("ShareException: ") + message_; }

private:
    QString message_;
};

}  // namespace quillora
