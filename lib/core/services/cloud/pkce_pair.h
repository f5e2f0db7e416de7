#pragma once

#include <QString>

namespace quillora {

// A proof key for the code exchange: a random verifier kept on this device and the
// SHA-256 challenge sent with the sign-in request.
struct PkcePair {
    QString verifier;
    QString challenge;

    static PkcePair generate();
    static QString challengeOf(const QString& verifier);
};

}  // namespace quillora
