#pragma once

#include <QString>
#include <optional>

namespace quillora {

// What the store needs of the project vault: whether its key is in memory, and the
// sealing and opening of one text under it ("QU_ENC:" + nonce + ":" + ciphertext with tag).
class VaultCipher {
public:
    static constexpr const char* encryptionMarker = "QU_ENC:";

    virtual ~VaultCipher() = default;

    // True while the vault's key is held in memory.
    virtual bool hasKey() const = 0;
    // None for none, an empty text, or while the vault holds no key.
    virtual std::optional<QString> encryptText(const std::optional<QString>& text) const = 0;
    // A plain text (or any text while locked) comes back unchanged; a marked text that
    // does not open under the key held gives none.
    virtual std::optional<QString> decryptText(const std::optional<QString>& text) const = 0;

    static bool isEncrypted(const std::optional<QString>& text) {
        return text && text->startsWith(QLatin1String(encryptionMarker));
    }
};

}  // namespace quillora
