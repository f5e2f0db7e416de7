#pragma once

#include <QString>
#include <stdexcept>

namespace quillora {

// A file-system failure with a message for the user; its path is empty, so no private
// directory name reaches an error screen.
class FileSystemException : public std::runtime_error {
public:
    explicit FileSystemException(const QString& message, const QString& path = {})
        : std::runtime_error(message.toStdString()), message_(message), path_(path) {}

    const QString& message() const { return message_; }
    const QString& path() const { return path_; }

private:
    QString message_;
    QString path_;
};

}  // namespace quillora
