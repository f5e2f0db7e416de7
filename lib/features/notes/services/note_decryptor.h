#pragma once

#include <functional>

#include "core/services/security/vault_cipher.h"
#include "features/notes/models/voice_note.h"

namespace quillora {

// Turns a note of a locked project back into readable text under the vault's key. The
// screens apply it only while the vault is open and the note carries the marker; without
// one (a build with no locked projects) notes are shown as stored.
using NoteDecryptor = std::function<VoiceNote(const VoiceNote&)>;

inline bool isNoteEncrypted(const VoiceNote& note) {
    return VaultCipher::isEncrypted(note.title) || VaultCipher::isEncrypted(note.transcript) ||
           VaultCipher::isEncrypted(note.summary);
}

inline VoiceNote readableNote(const VaultCipher& vault, const NoteDecryptor& decrypt, VoiceNote note) {
    if (decrypt && vault.hasKey() && isNoteEncrypted(note)) return decrypt(note);
    return note;
}

}  // namespace quillora
