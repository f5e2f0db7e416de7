#pragma once

#include "core/services/security/vault_cipher.h"
#include "features/notes/models/voice_note.h"

namespace quillora {

// A note of a locked project with its texts opened under the vault's key while the vault
// is unlocked; otherwise, and for a text that does not open, the note as stored.
inline VoiceNote readableNote(const VaultCipher& vault, VoiceNote note) {
    if (!vault.hasKey()) return note;
    for (std::optional<QString> VoiceNote::*field : {&VoiceNote::title, &VoiceNote::transcript, &VoiceNote::summary})
        if (VaultCipher::isEncrypted(note.*field))
            if (const auto text = vault.decryptText(note.*field)) note.*field = text;
    return note;
}

inline bool isNoteEncrypted(const VoiceNote& note) {
    return VaultCipher::isEncrypted(note.title) || VaultCipher::isEncrypted(note.transcript) ||
           VaultCipher::isEncrypted(note.summary);
}

}  // namespace quillora
