#pragma once

#include "core/services/security/vault_service.h"

namespace quillora {

// The vault of a build without password-locked projects: it is never set up or unlocked,
// so it holds no key and the notes repository stores every text as given.
class KeylessVaultService : public VaultService {
public:
    bool hasKey() const override { return false; }
    std::optional<QString> encryptText(const std::optional<QString>&) const override { return std::nullopt; }
};

}  // namespace quillora
