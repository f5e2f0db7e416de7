#pragma once

#include <QString>
#include <optional>

namespace quillora {

// What the store needs of the project vault: whether its key is in memory, and the
// encryption of one text under it ("QU_ENC:" + nonce + ":" + ciphertext with tag).
class VaultService {
public:
    static constexpr const char* encryptionMarker = "QU_ENC:";

    virtual ~VaultService() = default;

    // True once the vault is set up or unlocked in this process.
    virtual bool hasKey() const = 0;
    // None for none, an empty text, or while the vault holds no key.
    virtual std::optional<QString> encryptText(const std::optional<QString>& text) const = 0;
    // The plain text of a marked text; none when it cannot be decrypted (or no key is held).
    virtual std::optional<QString> decryptText(const QString& text) const { return std::nullopt; }
    // Forgets the key held in memory.
    virtual void lock() {}

    static bool isEncrypted(const std::optional<QString>& text) {
        return text && text->startsWith(QLatin1String(encryptionMarker));
    }
};

}  // namespace quillora
