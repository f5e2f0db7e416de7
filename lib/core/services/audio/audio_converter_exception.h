#pragma once

#include <QString>
#include <stdexcept>

namespace quillora {

// The converter channel could not be used at all: no channel attached, the runner does
// not know the method, or it answered something that is no path. (A conversion the
// runner tried and reported as failed is no exception: the operation answers nothing.)
class AudioConverterException : public std::runtime_error {
public:
    explicit AudioConverterException(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

}  // namespace quillora
