#pragma once

#include <QString>
#include <exception>
#include <string>

namespace quillora {

// A failure of the on-device Parakeet engine: its installation, its server or a transcription.
class ParakeetException : public std::exception {
public:
    explicit ParakeetException(QString message)
        : message_(std::move(message)), what_(toString().toStdString()) {}

    const QString& message() const { return message_; }
    QString toString() const { return QStringLiteral("ParakeetException: ") + message_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString message_;
    std::string what_;
};

}  // namespace quillora
