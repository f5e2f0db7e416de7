#pragma once

#include <QString>
#include <stdexcept>

namespace quillora {

// A failed call to the sign-in server. The message is the server's own text (what the
// login screen shows: "Token has expired or is invalid"), or a short description of a
// network failure; it never holds a code, a token or the project key.
class CloudAuthException : public std::runtime_error {
public:
    enum class Kind {
        network,    // no answer: refused, unreachable, timed out; worth retrying
        rejected,   // the server answered with an error status
        malformed,  // a success whose body is not the answer expected
        notConfigured,  // this build has no sign-in server
    };

    CloudAuthException(Kind kind, const QString& message, int status = 0)
        : std::runtime_error(message.toStdString()), kind_(kind), status_(status) {}

    Kind kind() const { return kind_; }
    int status() const { return status_; }

private:
    Kind kind_;
    int status_;
};

}  // namespace quillora
