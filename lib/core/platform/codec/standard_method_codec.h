#pragma once

// Method calls and their replies on top of StandardMessageCodec.
// A call is the method name (a string value) followed by the arguments value.
// A success reply is the byte 0 and the value; an error reply is the byte 1, the code
// (string), the message (string or null) and the details (any value); a peer may add a
// stack trace (string or null) after the details. "Not implemented" is an empty reply.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/platform/codec/method_call.h"
#include "core/platform/codec/method_response.h"

namespace quillora {

class StandardMethodCodec {
public:
    static std::vector<uint8_t> encodeMethodCall(const MethodCall& call);
    // Throws CodecError when the bytes are not exactly one method call.
    static MethodCall decodeMethodCall(std::span<const uint8_t> message);

    static std::vector<uint8_t> encodeSuccessEnvelope(const EncodableValue& value);
    static std::vector<uint8_t> encodeErrorEnvelope(const std::string& code,
                                                    const std::optional<std::string>& message,
                                                    const EncodableValue& details);
    // The bytes that answer a call; empty for "not implemented".
    static std::vector<uint8_t> encodeResponse(const MethodResponse& response);
    // The reverse of encodeResponse: an empty reply is "not implemented". Throws
    // CodecError when the bytes are not a valid envelope.
    static MethodResponse decodeResponse(std::span<const uint8_t> reply);
};

}  // namespace quillora
