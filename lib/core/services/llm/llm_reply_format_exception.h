#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace quillora {

// A 200 reply that lacks what the provider's reading requires. It is not an
// LLMException: it passes the chain and the operation reports it as its failure.
class LLMReplyFormatException : public std::exception {
public:
    explicit LLMReplyFormatException(QString message);
    const QString& message() const { return message_; }
    // "FormatException: message".
    QString toString() const;
    const char* what() const noexcept override { return what_.constData(); }

private:
    QString message_;
    QByteArray what_;
};

}  // namespace quillora
