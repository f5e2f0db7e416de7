#pragma once

#include <QString>
#include <stdexcept>

namespace quillora {

// No base directory could take the application's files.
class StorageDirectoryError : public std::runtime_error {
public:
    explicit StorageDirectoryError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

}  // namespace quillora
