/*
 * Turns the dialog's answers into something a coroutine can await. ask() and unlock() emit opened
 * and suspend on nextAnswer(), which parks a pointer to the wait in wait_; give() accepts one
 * answer and queues deliver(), which fills that wait and resumes the flow. waiting_ spans the
 * whole question and keeps questions to one at a time, while checking_ and answerPending_ turn
 * further answers away in between.
 */
#include "core/widgets/vault_password_prompt.h"

#include <QTimer>
#include <utility>

#include "core/widgets/vault_password_form.h"

namespace quillora {

VaultPasswordPrompt::~VaultPasswordPrompt() {
    // The tokens must end before the answer is delivered: deliver() runs the flow on at once, and
    // the flow has to find its token dead to return without emitting or touching members.
    guard_.end();
    deliver(cancel, QString());
}

void VaultPasswordPrompt::deliver(int choice, const QString& password) {
    answerPending_ = false;
    // Cleared before resuming, because the resumed flow may reach nextAnswer() again and park a
    // new wait, or end and take the old one with its frame.
    AnswerWait* wait = std::exchange(wait_, nullptr);
    if (!wait) return;
    wait->answer = {choice, password};
    wait->waiting.resume();
}

void VaultPasswordPrompt::give(int choice, const QString& password) {
    // The wait hears an answer one turn of the event loop later: one answer per question,
    // whatever else the dialog reports meanwhile.
    if (!waiting_ || checking_ || answerPending_) return;
    answerPending_ = true;
    emit answered(choice, password);
    QTimer::singleShot(0, this, [this, choice, password] { deliver(choice, password); });
}

void VaultPasswordPrompt::answer(const QString& password) {
    give(password.isEmpty() ? cancel : Choice::password, password);
}

void VaultPasswordPrompt::chooseAlternative() { give(other, QString()); }

void VaultPasswordPrompt::setChecking(bool checking) {
    if (checking_ == checking) return;
    checking_ = checking;
    emit checkingChanged();
}

void VaultPasswordPrompt::finish() {
    waiting_ = false;
    setChecking(false);
    emit closed();
}

QCoro::Task<std::optional<QString>> VaultPasswordPrompt::ask(int mode) {
    // One question at a time: a second flow asking meanwhile is answered as cancelled.
    if (waiting_) co_return std::nullopt;
    const LifeToken alive = guard_.token();
    waiting_ = true;
    emit opened(mode, QString());
    const auto [choice, text] = co_await nextAnswer();
    if (!alive) co_return std::nullopt;
    finish();
    co_return choice == Choice::password ? std::optional<QString>(text) : std::nullopt;
}

QCoro::Task<VaultPasswordPrompt::Unlock> VaultPasswordPrompt::unlock(Check check, QString alternative) {
    if (waiting_) co_return Unlock::cancelled;
    const LifeToken alive = guard_.token();
    waiting_ = true;
    emit opened(VaultPasswordForm::Unlock, alternative);
    for (;;) {
        const auto [choice, text] = co_await nextAnswer();
        if (!alive) co_return Unlock::cancelled;
        if (choice != Choice::password) {
            finish();
            co_return choice == other ? Unlock::alternative : Unlock::cancelled;
        }
        setChecking(true);
        bool right = false;
        try {
            right = co_await check(text);
        } catch (...) {
            if (alive) finish();
            throw;
        }
        // The page went while the password was checked: nobody is left to answer.
        if (!alive) co_return right ? Unlock::opened : Unlock::cancelled;
        if (right) {
            finish();
            co_return Unlock::opened;
        }
        setChecking(false);
        // Checking is lifted first, so an answer given straight from this signal is accepted; its
        // queued delivery then meets the wait that the next round parks.
        emit rejected(QStringLiteral("vaultWrongPassword"));
    }
}

}  // namespace quillora
