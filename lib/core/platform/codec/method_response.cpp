/*
 * Builds the three kinds of reply through named factories, each starting from a default response
 * and filling in only the fields its kind uses.
 */
#include "core/platform/codec/method_response.h"

#include <utility>

namespace quillora {

MethodResponse MethodResponse::success(EncodableValue value) {
    MethodResponse response;
    response.kind_ = Kind::success;
    response.value_ = std::move(value);
    return response;
}

MethodResponse MethodResponse::error(std::string code, std::optional<std::string> message, EncodableValue details) {
    MethodResponse response;
    response.kind_ = Kind::error;
    response.errorCode_ = std::move(code);
    response.errorMessage_ = std::move(message);
    // Details share the field of the success value, so kind_ tells which one it holds.
    response.value_ = std::move(details);
    return response;
}

MethodResponse MethodResponse::notImplemented() { return MethodResponse(); }

}  // namespace quillora
