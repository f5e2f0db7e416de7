#pragma once

#include <string>

#include "core/platform/codec/encodable_value.h"

namespace quillora {

// One call on a method channel: the method's name and its arguments (null when none).
struct MethodCall {
    std::string method;
    EncodableValue arguments;

    bool operator==(const MethodCall& other) const = default;
};

}  // namespace quillora
