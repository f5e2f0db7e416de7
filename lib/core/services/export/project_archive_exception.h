#pragma once

#include <QString>
#include <stdexcept>

namespace quillora {

// A project archive that cannot be written or read; the message is shown to the user as
// it stands.
class ProjectArchiveException : public std::runtime_error {
public:
    explicit ProjectArchiveException(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}

    const QString& message() const { return message_; }

private:
    QString message_;
};

}  // namespace quillora
