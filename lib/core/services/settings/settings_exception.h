#pragma once

#include <stdexcept>

namespace quillora {

// A setting could not be written: the store is not attached to the database yet, or a
// secret could not be sealed. Database failures keep their own exception types.
class SettingsException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace quillora
