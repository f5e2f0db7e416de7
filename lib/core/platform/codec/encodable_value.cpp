/*
 * Builds, queries and compares the variant behind a channel value; a query for a type it does not
 * hold gives an empty result instead of throwing.
 */
#include "core/platform/codec/encodable_value.h"

#include <limits>

namespace quillora {

EncodableValue EncodableValue::integer(int64_t value) {
    // 2147483647 stays an int32, 2147483648 becomes an int64.
    if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
        return EncodableValue(static_cast<int32_t>(value));
    return EncodableValue(value);
}

std::optional<int64_t> EncodableValue::toInteger() const {
    if (const auto* v = getIf<int32_t>()) return *v;
    if (const auto* v = getIf<int64_t>()) return *v;
    return std::nullopt;
}

std::optional<std::string> EncodableValue::toString() const {
    if (const auto* v = getIf<std::string>()) return *v;
    return std::nullopt;
}

const EncodableValue* EncodableValue::find(std::string_view key) const {
    const auto* map = getIf<EncodableMap>();
    if (!map) return nullptr;
    // A linear search in stored order: non-string keys are skipped and the first of duplicate keys
    // wins.
    for (const auto& [k, v] : *map) {
        const auto* text = k.getIf<std::string>();
        if (text && *text == key) return &v;
    }
    return nullptr;
}

// The held types must match too, so an int32 5 differs from an int64 5.
bool EncodableValue::operator==(const EncodableValue& other) const { return value_ == other.value_; }

}  // namespace quillora
