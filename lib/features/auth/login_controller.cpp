/*
 * Runs the sign-in by one-time code. _sendCode has the session send a code and, on success, keeps
 * the address in sentTo_, which moves the screen to the code step; _verifyCode checks the typed
 * code against that stored address and emits signedIn. Each has its own busy flag against a second
 * start and takes a life token before it awaits, so a controller deleted meanwhile is not touched
 * afterwards.
 */
#include "features/auth/login_controller.h"

#include "core/services/cloud/cloud_auth_session.h"
#include "l10n/l10n_delegate.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

LoginController::LoginController(CloudAuthSession& auth, bool configured, QObject* parent)
    : QObject(parent), auth_(auth), configured_(configured) {}

LoginController::~LoginController() { guard_.end(); }

void LoginController::setLocaleName(const QString& name) {
    if (name == localeName_) return;
    localeName_ = name;
    emit changed();
}

void LoginController::setError(const QString& text) {
    errorText_ = text;
    emit changed();
}

QString LoginController::filterCode(const QString& typed) {
    QString digits;
    // Compares with the ASCII digits, so digits of other scripts are dropped too: "12 34-56"
    // becomes "123456", and whatever follows the tenth digit is ignored.
    for (const QChar c : typed)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && digits.size() < maximumCodeLength) digits += c;
    return digits;
}

QCoro::Task<void> LoginController::_sendCode(QString email) {
    const QString address = email.trimmed();
    if (address.isEmpty() || !address.contains(QLatin1Char('@'))) {
        setError(lookupL10n(localeName_).loginInvalidEmail());
        co_return;
    }
    if (sending_) co_return;
    sending_ = true;
    // Clears the old error and, through changed(), also publishes the busy flag, which is why the
    // flag is set before this call.
    setError(QString());
    const LifeToken alive = guard_.token();
    QString failure;
    try {
        auto sendingCode = auth_.sendOtpCode(address);
        co_await sendingCode;
    } catch (...) {
        failure = loggedErrorText(lookupL10n(localeName_), std::current_exception(), QStringLiteral("[LOGIN] Sending the code"));
    }
    if (!alive) co_return;
    sending_ = false;
    // Set before setError(), whose changed() then announces the code step together with the end of
    // sending. After a failure an earlier address stays in place.
    if (failure.isEmpty()) sentTo_ = address;
    setError(failure);
}

QCoro::Task<void> LoginController::_verifyCode(QString code) {
    const QString typed = code.trimmed();
    if (sentTo_.isEmpty() || typed.size() < minimumCodeLength) {
        setError(lookupL10n(localeName_).loginEnterCodeError());
        co_return;
    }
    if (verifying_) co_return;
    verifying_ = true;
    setError(QString());
    const LifeToken alive = guard_.token();
    QString failure;
    try {
        auto checking = auth_.verifyOtpCode(sentTo_, typed);
        co_await checking;
    } catch (const CloudAuthException& e) {
        // The server refuses a wrong or expired code; other refusals are told by their kind.
        failure = loggedErrorText(lookupL10n(localeName_), std::current_exception(), QStringLiteral("[LOGIN] Checking the code"));
        // Both conditions are needed: a rejection with status 400 gets the wrong-code text, one
        // with status 500 keeps the text made above.
        if (e.kind() == CloudAuthException::Kind::rejected && e.status() >= 400 && e.status() < 500)
            failure = lookupL10n(localeName_).loginCodeRefused();
    } catch (...) {
        failure = loggedErrorText(lookupL10n(localeName_), std::current_exception(), QStringLiteral("[LOGIN] Checking the code"));
    }
    if (!alive) co_return;
    verifying_ = false;
    if (failure.isEmpty()) {
        emit changed();
        emit signedIn();
        co_return;
    }
    setError(failure);
}

void LoginController::useDifferentEmail() {
    sentTo_.clear();
    errorText_.clear();
    emit changed();
}

}  // namespace quillora
