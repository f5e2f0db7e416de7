/*
 * Judges what was typed into the vault dialog by the current mode and answers whether it stays
 * open; a failed length or match check leaves its catalogue key behind for display.
 */
#include "core/widgets/vault_password_form.h"

namespace quillora {

void VaultPasswordForm::setMode(int mode) {
    if (mode == mode_ && errorKey_.isEmpty()) return;
    mode_ = mode;
    errorKey_.clear();
    emit changed();
}

void VaultPasswordForm::setError(const QString& key) {
    errorKey_ = key;
    emit changed();
}

int VaultPasswordForm::submit(const QString& password, const QString& confirmation, const QString& current) {
    if (mode_ == Unlock) return password.isEmpty() ? Stay : Close;
    if (mode_ == ChangePassword && current.isEmpty()) return Stay;
    // Length is judged before the match, so "abc" against "abd" is reported as too short, not as a
    // mismatch.
    if (password.size() < minimumLength) {
        setError(QStringLiteral("vaultPasswordTooShort"));
        return Stay;
    }
    if (confirmation != password) {
        setError(QStringLiteral("vaultPasswordMismatch"));
        return Stay;
    }
    return Close;
}

}  // namespace quillora
