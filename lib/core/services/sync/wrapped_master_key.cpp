/*
 * Converts the sealed key and its salt to Base64 text for storage and back again. The wrapped text
 * is decoded first, so when both texts are malformed the error names the wrapped key; the scheme
 * name passes through unchanged.
 */
#include "core/services/sync/wrapped_master_key.h"

#include "core/services/security/strict_base64.h"
#include "core/services/sync/sync_crypto_error.h"

namespace quillora {

QString WrappedMasterKey::wrappedB64() const { return StrictBase64::encode(wrapped); }

QString WrappedMasterKey::saltB64() const { return StrictBase64::encode(salt); }

WrappedMasterKey WrappedMasterKey::fromBase64(const QString& wrappedB64, const QString& saltB64, const QString& algo) {
    const auto wrapped = StrictBase64::decode(wrappedB64);
    if (!wrapped) throw SyncCryptoFormatError("SyncCrypto: wrapped master key is not valid Base64");
    const auto salt = StrictBase64::decode(saltB64);
    if (!salt) throw SyncCryptoFormatError("SyncCrypto: master key salt is not valid Base64");
    return WrappedMasterKey{*wrapped, *salt, algo};
}

}  // namespace quillora
