#pragma once

#include <QByteArray>

namespace quillora {

// Bytes from the operating system's cryptographically secure random source.
class SecureRandom {
public:
    // Throws CryptoError when the source cannot deliver (never returns weak bytes).
    static QByteArray bytes(int count);
};

}  // namespace quillora
