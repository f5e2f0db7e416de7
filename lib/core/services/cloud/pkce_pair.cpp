/*
 * Makes the verifier and challenge of a sign-in as URL-safe Base64 text without padding.
 */
#include "core/services/cloud/pkce_pair.h"

#include <QCryptographicHash>

#include "core/services/security/secure_random.h"

namespace quillora {

namespace {
constexpr auto kUrlSafe = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
}

PkcePair PkcePair::generate() {
    // 48 random bytes give a 64-character verifier, within the 43..128 the exchange allows.
    const QString verifier = QString::fromLatin1(SecureRandom::bytes(48).toBase64(kUrlSafe));
    return PkcePair{verifier, challengeOf(verifier)};
}

QString PkcePair::challengeOf(const QString& verifier) {
    // The hash runs over the verifier's text, not the 48 random bytes; its 32-byte digest encodes
    // to 43 characters.
    const QByteArray digest = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(kUrlSafe));
}

}  // namespace quillora
