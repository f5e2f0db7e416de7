#pragma once

#include <algorithm>

#include "core/services/security/vault_cipher.h"

namespace quillora::test {

// A vault whose "encryption" is a readable marker: "QU_ENC:" and the reversed text.
class FakeVaultService : public VaultCipher {
public:
    bool unlocked = false;
    mutable int encryptions = 0;

    bool hasKey() const override { return unlocked; }
    std::optional<QString> encryptText(const std::optional<QString>& text) const override {
        if (!text || text->isEmpty() || !unlocked) return std::nullopt;
        ++encryptions;
        QString reversed = *text;
        std::reverse(reversed.begin(), reversed.end());
        return QLatin1String(encryptionMarker) + reversed;
    }
    std::optional<QString> decryptText(const std::optional<QString>& text) const override {
        if (!text || !unlocked || !isEncrypted(text)) return text;
        QString plain = text->mid(int(qstrlen(encryptionMarker)));
        std::reverse(plain.begin(), plain.end());
        return plain;
    }
};

}  // namespace quillora::test
