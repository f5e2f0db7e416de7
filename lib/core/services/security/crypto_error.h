#pragma once

#include <stdexcept>

namespace quillora {

// A cryptographic step failed: bad key or nonce size, a tag that does not verify,
// or the primitive itself reporting an error. The message never carries key material.
class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The authentication tag did not verify: the key is wrong or the data was altered.
class CryptoAuthenticationError : public CryptoError {
public:
    using CryptoError::CryptoError;
};

}  // namespace quillora
