#pragma once

#include <QObject>
#include <QStringList>

#include "core/widgets/vault_password_prompt.h"

namespace quillora::test {

// A person at the vault dialog of `prompt`: when it opens they type the first of
// `answers`, after each rejection the next one (an empty text, or none left, cancels).
// What the dialog said and how often it opened and closed is kept.
class ScriptedPasswordDialog : public QObject {
public:
    ScriptedPasswordDialog(VaultPasswordPrompt* prompt, QStringList answers);

    // The catalogue keys the dialog showed, in order.
    QStringList rejections;
    int opened = 0;
    int closed = 0;
    // Whether the dialog was still open when each rejection was shown.
    QList<bool> openAtRejection;

private:
    void answerNext();

    VaultPasswordPrompt* prompt_;
    QStringList answers_;
    bool open_ = false;
};

}  // namespace quillora::test
