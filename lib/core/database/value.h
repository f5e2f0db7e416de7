#pragma once

#include <concepts>
#include <optional>
#include <utility>

namespace quillora {

// One holder of a partial row: absent, or present with a value. For a nullable column
// T is std::optional<...>, so "present and null" differs from "absent": an update with
// a present null clears the column, an absent holder leaves it alone.
template <class T>
class Value {
public:
    Value() = default;
    template <class U>
        requires std::constructible_from<T, U&&>
    Value(U&& value) : value_(T(std::forward<U>(value))) {}

    // In place, not through a temporary holder: GCC 12 (sanitized) takes the move of an
    // empty nullable value out of a temporary for a read of a string it never holds.
    template <class U>
        requires std::constructible_from<T, U&&>
    Value& operator=(U&& value) {
        value_.emplace(std::forward<U>(value));
        return *this;
    }

    static Value absent() { return Value(); }

    bool present() const { return value_.has_value(); }
    const T& value() const { return *value_; }

    bool operator==(const Value&) const = default;

private:
    std::optional<T> value_;
};

}  // namespace quillora
