#pragma once

#include <QString>
#include <stdexcept>

namespace quillora {

// A failure of the store: SQLite's own errors (with the extended result code), a file
// that cannot be opened or located, or a partial row refused before any SQL ran.
class DatabaseException : public std::runtime_error {
public:
    explicit DatabaseException(const QString& message, int extendedCode = 0)
        : std::runtime_error(message.toStdString()), message_(message), code_(extendedCode) {}

    const QString& message() const { return message_; }
    int extendedCode() const { return code_; }

private:
    QString message_;
    int code_;
};

}  // namespace quillora
