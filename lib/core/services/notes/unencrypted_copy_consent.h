#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "l10n/l10n.h"

namespace quillora {

// Before a copy of a locked project leaves the device in clear (its notes as one text,
// on the clipboard or in a file): the person is told that the copy is not encrypted and
// proves the vault's password, also while the vault is open. A wrong password is said in
// the dialog, which stays open for another try; a cancelled dialog stops the copy and
// changes nothing.
class UnencryptedCopyConsent {
public:
    // True when the password proves against the vault (VaultService::provesPassword).
    using Prove = std::function<QCoro::Task<bool>(QString password)>;
    // The password dialog, open until `prove` accepts what was typed (true) or the user
    // cancels (false); a `prove` that throws closes it and reaches the caller.
    using Ask = std::function<QCoro::Task<bool>(Prove prove)>;
    // A message for the page on top: the text and its kind ("warning", "error").
    using Say = std::function<void(const QString& text, const QString& kind)>;

    // True when the copy may be made. `texts` is read after each wait, so the words are
    // those of the language shown at that moment.
    static QCoro::Task<bool> obtain(Ask ask, Prove prove, Say say, std::function<L10n()> texts);
};

}  // namespace quillora
