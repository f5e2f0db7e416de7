/*
 * Plays the person at a password prompt: each opening or rejection is recorded and then answered
 * with the next scripted text, while a closing is only recorded.
 */
#include "support/scripted_password_dialog.h"

#include <QTimer>

namespace quillora::test {

ScriptedPasswordDialog::ScriptedPasswordDialog(VaultPasswordPrompt* prompt, QStringList answers)
    : prompt_(prompt), answers_(std::move(answers)) {
    connect(prompt, &VaultPasswordPrompt::opened, this, [this] {
        ++opened;
        open_ = true;
        answerNext();
    });
    connect(prompt, &VaultPasswordPrompt::rejected, this, [this](const QString& key) {
        rejections << key;
        // Keeps whether the prompt was still open at this rejection, at the same index as its key
        // in rejections.
        openAtRejection << open_;
        answerNext();
    });
    connect(prompt, &VaultPasswordPrompt::closed, this, [this] {
        ++closed;
        open_ = false;
    });
}

void ScriptedPasswordDialog::answerNext() {
    // Once the script is used up, a null string is sent, so further requests still get an answer.
    const QString typed = answers_.isEmpty() ? QString() : answers_.takeFirst();
    // Typed a moment later, as a person would: the prompt takes one answer per turn.
    QTimer::singleShot(0, this, [this, typed] { prompt_->answer(typed); });
}

}  // namespace quillora::test
