#pragma once

#include <QString>
#include <optional>

#include "core/database/daos/note_fields_update.h"
#include "core/services/security/vault_cipher.h"

namespace quillora {

struct Note;

// The four text columns of a stored note (title, raw and clean transcript, short
// summary) brought to the state of the project the note lies in: sealed under the
// vault's key in a locked project, opened in any other. A column already in that state,
// or one that does not open under the key held, is left as stored.
class LockedTexts {
public:
    // Puts into `fields` the columns of `row` that change; false when none does (also
    // while the vault holds no key).
    static bool setStoredTexts(const VaultCipher& vault, const Note& row, bool sealed, NoteFieldsUpdate& fields);

    // One text in the state wanted, or none when it stays as it is.
    static std::optional<QString> changed(const VaultCipher& vault, const std::optional<QString>& text, bool sealed);
};

}  // namespace quillora
