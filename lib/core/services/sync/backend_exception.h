#pragma once

#include <QString>
#include <stdexcept>

namespace quillora {

// A failed call to the hosted backend. The message never holds the access token or the
// project key: the client takes them out before raising.
class BackendException : public std::runtime_error {
public:
    enum class Kind {
        notSignedIn,   // no current session
        notConfigured, // no backend address or key in this build
        network,       // no answer: refused, unreachable, timed out, cut off
        unauthorized,  // 401/403: the session or the key was refused
        http,          // any other answer that is not a success
        malformed,     // a success whose body is not the JSON expected
    };

    BackendException(Kind kind, const QString& message, int status = 0)
        : std::runtime_error(message.toStdString()), kind_(kind), status_(status) {}

    Kind kind() const { return kind_; }
    int status() const { return status_; }
    QString message() const { return QString::fromStdString(what()); }

private:
    Kind kind_;
    int status_;
};

}  // namespace quillora
