#pragma once

#include <stdexcept>

namespace quillora {

// A sealed blob or payload does not have the shape sync writes (too short, not Base64,
// not a JSON object).
class SyncCryptoFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A wrapped master key names a scheme this version does not know.
class SyncCryptoUnsupportedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace quillora
