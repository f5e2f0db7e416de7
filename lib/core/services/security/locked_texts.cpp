/*
 * Compares each text with the state wanted and gathers only the columns that must change. Since
 * changed gives none for a text that can stay, setStoredTexts can return false and spare the
 * caller a write.
 */
#include "core/services/security/locked_texts.h"

#include "core/database/app_database.h"

namespace quillora {

std::optional<QString> LockedTexts::changed(const VaultCipher& vault, const std::optional<QString>& text, bool sealed) {
    // Without a key decryptText hands a marked text back as it is, which would look like a change.
    if (!text || !vault.hasKey()) return std::nullopt;
    // Sealing skips empty texts and those already marked, so nothing is sealed twice.
    if (sealed) return !text->isEmpty() && !VaultCipher::isEncrypted(text) ? vault.encryptText(text) : std::nullopt;
    return VaultCipher::isEncrypted(text) ? vault.decryptText(text) : std::nullopt;
}

bool LockedTexts::setStoredTexts(const VaultCipher& vault, const Note& row, bool sealed, NoteFieldsUpdate& fields) {
    const std::optional<QString> title = changed(vault, row.title, sealed);
    const std::optional<QString> raw = changed(vault, row.transcriptRaw, sealed);
    const std::optional<QString> clean = changed(vault, row.transcriptClean, sealed);
    const std::optional<QString> summary = changed(vault, row.summaryShort, sealed);
    if (!title && !raw && !clean && !summary) return false;
    fields.title = title;
    fields.summaryShort = summary;
    fields.transcriptRaw = raw;
    // A raw transcript written alone clears the clean one; keep it as it is.
    fields.transcriptClean = clean ? clean : raw ? row.transcriptClean : std::nullopt;
    return true;
}

}  // namespace quillora
