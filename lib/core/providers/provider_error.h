#pragma once

#include <QString>
#include <stdexcept>

namespace quillora {

// A provider could not give its value: it depends on itself, or it was read from a
// container that has been disposed.
class ProviderError : public std::runtime_error {
public:
    explicit ProviderError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

}  // namespace quillora
