#pragma once

#include <QString>
#include <stdexcept>

namespace quillora {

// A core start-up step failed; carries the step, its error text and where it was raised.
class BootstrapError : public std::runtime_error {
public:
    BootstrapError(QString step, QString errorType, QString message, QString stackTrace)
        : std::runtime_error(message.toStdString()),
          step_(std::move(step)),
          errorType_(std::move(errorType)),
          message_(std::move(message)),
          stackTrace_(std::move(stackTrace)) {}

    const QString& step() const { return step_; }
    const QString& errorType() const { return errorType_; }
    const QString& message() const { return message_; }
    const QString& stackTrace() const { return stackTrace_; }

private:
    QString step_;
    QString errorType_;
    QString message_;
    QString stackTrace_;
};

}  // namespace quillora
