#pragma once

#include <QObject>
#include <coroutine>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/utils/life_guard.h"

namespace quillora {

// What a flow that needs the vault's password and the password dialog say to each other.
// The flow asks; the dialog opens and answers with what the user typed, a cancel, or the
// other way on that the flow offered. A password the flow finds wrong is said inside the
// dialog, which stays open for another try: the user never has to start over to retype.
class VaultPasswordPrompt : public QObject {
    Q_OBJECT
    // An answer is being checked: the dialog takes no second one meanwhile.
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
public:
    enum class Unlock { opened, cancelled, alternative };
    using Check = std::function<QCoro::Task<bool>(QString password)>;

    explicit VaultPasswordPrompt(QObject* parent = nullptr) : QObject(parent) {}
    // A question still open is answered as cancelled: its flow ends instead of waiting for good.
    ~VaultPasswordPrompt() override;

    bool checking() const { return checking_; }
    bool waiting() const { return waiting_; }

    // One answer in `mode` (a VaultPasswordForm::Mode); the dialog closes with it. None
    // when the user cancelled, while another flow's question is open, or when the prompt
    // went first.
    QCoro::Task<std::optional<QString>> ask(int mode);
    // Asks in the unlock mode until `check` accepts a password or the user gives up.
    // `alternative` names the other way on the dialog offers (empty: none). A check that
    // throws closes the dialog and the exception reaches the caller.
    QCoro::Task<Unlock> unlock(Check check, QString alternative = QString());

    // The dialog's answers. An empty password is a cancel.
    Q_INVOKABLE void answer(const QString& password);
    Q_INVOKABLE void chooseAlternative();

signals:
    // The dialog opens in `mode`, offering `alternative` as a third button when not empty.
    void opened(int mode, const QString& alternative);
    // The answer was wrong: the dialog shows the catalogue text of `errorKey` and stays.
    void rejected(const QString& errorKey);
    void closed();
    void checkingChanged();
    void answered(int choice, const QString& password);

private:
    enum Choice { password, cancel, other };
    // The wait of the open question for the dialog's next answer.
    struct AnswerWait {
        VaultPasswordPrompt& prompt;
        std::pair<int, QString> answer{cancel, QString()};
        std::coroutine_handle<> waiting;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> coroutine) {
            waiting = coroutine;
            prompt.wait_ = this;
        }
        std::pair<int, QString> await_resume() const { return answer; }
    };
    AnswerWait nextAnswer() { return AnswerWait{*this, {cancel, QString()}, {}}; }
    void deliver(int choice, const QString& password);
    void give(int choice, const QString& password);
    void setChecking(bool checking);
    void finish();

    bool waiting_ = false;
    bool checking_ = false;
    bool answerPending_ = false;
    AnswerWait* wait_ = nullptr;
    LifeGuard guard_;
};

}  // namespace quillora
