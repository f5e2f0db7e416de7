#pragma once

#include <stdexcept>
#include <string>

namespace quillora {

// Raised while encoding or decoding channel messages: bytes that do not form a valid
// message, or a value the wire format cannot carry. Callers turn it into an error reply.
class CodecError : public std::runtime_error {
public:
    explicit CodecError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace quillora
