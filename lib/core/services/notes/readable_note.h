#pragma once

#include "core/services/security/vault_cipher.h"
#include "core/notes/models/voice_note.h"

namespace quillora {

// A text of a locked project (a note's, a synthesis) opened under the vault's key while
// the vault is unlocked; otherwise, and when it does not open, the text as stored.
// A note of a locked project with its texts opened under the vault's key while the vault
// is unlocked; otherwise, and for a text that does not open, the note as stored.
inline std::optional<QString> readableText(const VaultCipher& vault, std::optional<QString> text) {
    if (!vault.hasKey() || !VaultCipher::isEncrypted(text)) return text;
    if (auto opened = vault.decryptText(text)) return opened;
    return text;
}

inline VoiceNote readableNote(const VaultCipher& vault, VoiceNote note) {
    for (std::optional<QString> VoiceNote::*field : {&VoiceNote::title, &VoiceNote::transcript, &VoiceNote::summary})
        note.*field = readableText(vault, note.*field);
    return note;
}

inline bool isNoteEncrypted(const VoiceNote& note) {
    return VaultCipher::isEncrypted(note.title) || VaultCipher::isEncrypted(note.transcript) ||
           VaultCipher::isEncrypted(note.summary);
}

}  // namespace quillora
