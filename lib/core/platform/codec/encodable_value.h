#pragma once

// A value that travels over a method channel. Kept free of Qt so that the native
// Windows side, which is built without Qt, shares exactly the same type.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quillora {

class EncodableValue;

using EncodableList = std::vector<EncodableValue>;
// Maps keep the order in which entries were added, so the bytes of an encoded map are
// predictable and a decoded map re-encodes to the same bytes.
using EncodableMap = std::vector<std::pair<EncodableValue, EncodableValue>>;

class EncodableValue {
public:
    using Variant = std::variant<std::monostate, bool, int32_t, int64_t, double, std::string,
                                 std::vector<uint8_t>, std::vector<int32_t>, std::vector<int64_t>,
                                 std::vector<double>, EncodableList, EncodableMap, std::vector<float>>;

    EncodableValue() = default;
    EncodableValue(std::nullptr_t) {}
    EncodableValue(bool value) : value_(value) {}
    EncodableValue(int32_t value) : value_(value) {}
    EncodableValue(int64_t value) : value_(value) {}
    EncodableValue(double value) : value_(value) {}
    EncodableValue(const char* value) : value_(std::string(value)) {}
    EncodableValue(std::string value) : value_(std::move(value)) {}
    EncodableValue(std::string_view value) : value_(std::string(value)) {}
    EncodableValue(std::vector<uint8_t> value) : value_(std::move(value)) {}
    EncodableValue(std::vector<int32_t> value) : value_(std::move(value)) {}
    EncodableValue(std::vector<int64_t> value) : value_(std::move(value)) {}
    EncodableValue(std::vector<double> value) : value_(std::move(value)) {}
    EncodableValue(std::vector<float> value) : value_(std::move(value)) {}
    EncodableValue(EncodableList value) : value_(std::move(value)) {}
    EncodableValue(EncodableMap value) : value_(std::move(value)) {}

    // An integer in the narrowest wire type that holds it (int32 when it fits).
    static EncodableValue integer(int64_t value);

    const Variant& variant() const { return value_; }

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }

    template <typename T>
    bool is() const {
        return std::holds_alternative<T>(value_);
    }

    // Null when the value holds another type.
    template <typename T>
    const T* getIf() const {
        return std::get_if<T>(&value_);
    }

    // An int32 or int64 value as 64 bits; nothing for any other type.
    std::optional<int64_t> toInteger() const;

    // The string, or nothing for any other type.
    std::optional<std::string> toString() const;

    // For a map: the value stored under the string key, else null.
    const EncodableValue* find(std::string_view key) const;

    bool operator==(const EncodableValue& other) const;
    bool operator!=(const EncodableValue& other) const { return !(*this == other); }

private:
    Variant value_;
};

}  // namespace quillora
