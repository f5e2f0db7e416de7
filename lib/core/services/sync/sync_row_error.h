#pragma once

#include <stdexcept>

namespace quillora {

// A backend row or payload that does not have the shape sync writes: a missing id, a
// time that does not parse, a field of the wrong type. The row is skipped, never applied.
class SyncRowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace quillora
