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
        return QLatin1String(encryptionMarker) + reversed(*text);
    }
    std::optional<QString> decryptText(const std::optional<QString>& text) const override {
        if (!text || !unlocked || !isEncrypted(text)) return text;
        return reversed(text->mid(int(qstrlen(encryptionMarker))));
    }

private:
    // By characters, not UTF-16 units: a reversed surrogate pair would not survive the store.
    static QString reversed(const QString& text) {
        QList<uint> characters = text.toUcs4();
        std::reverse(characters.begin(), characters.end());
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), characters.size());
    }
};

}  // namespace quillora::test
