#pragma once

#include <optional>
#include <string>

#include "core/platform/codec/encodable_value.h"

namespace quillora {

// The answer to a method call: a success value, an error (code, optional message and
// details), or "not implemented", which travels as an empty reply.
class MethodResponse {
public:
    enum class Kind { success, error, notImplemented };

    // "Not implemented", the answer of a channel without a handler.
    MethodResponse() = default;

    static MethodResponse success(EncodableValue value = {});
    static MethodResponse error(std::string code, std::optional<std::string> message = std::nullopt,
                                EncodableValue details = {});
    static MethodResponse notImplemented();

    Kind kind() const { return kind_; }
    bool isSuccess() const { return kind_ == Kind::success; }
    bool isError() const { return kind_ == Kind::error; }
    bool isNotImplemented() const { return kind_ == Kind::notImplemented; }

    // The success value (null for errors and not implemented).
    const EncodableValue& value() const { return value_; }
    const std::string& errorCode() const { return errorCode_; }
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }
    // The error's details (null for success and not implemented).
    const EncodableValue& errorDetails() const { return value_; }

    bool operator==(const MethodResponse& other) const = default;

private:
    Kind kind_ = Kind::notImplemented;
    EncodableValue value_;
    std::string errorCode_;
    std::optional<std::string> errorMessage_;
};

}  // namespace quillora
