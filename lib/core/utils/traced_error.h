#pragma once

#include <QString>
#include <stdexcept>

namespace quillora {

// An error that remembers the stack where it was raised, so that a report made where it
// is caught still shows where it came from.
class TracedError : public std::runtime_error {
public:
    explicit TracedError(const QString& message);

    QString message() const { return QString::fromStdString(what()); }
    const QString& stackTrace() const { return stackTrace_; }

private:
    QString stackTrace_;
};

}  // namespace quillora
