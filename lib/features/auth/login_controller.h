#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

namespace quillora {

class CloudAuthSession;

// The login screen's two steps: the e-mail address that gets a one-time code, then the
// code that signs in. Failures are shown inline as the sign-in's own text.
class LoginController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool configured READ configured CONSTANT)
    Q_PROPERTY(bool codeStep READ codeStep NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(bool verifying READ verifying NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString sentTo READ sentTo NOTIFY changed)
    Q_PROPERTY(QString localeName READ localeName WRITE setLocaleName NOTIFY changed)
    Q_PROPERTY(bool emailEnabled READ emailEnabled NOTIFY changed)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY changed)

public:
    static constexpr int minimumCodeLength = 6;
    static constexpr int maximumCodeLength = 10;

    LoginController(CloudAuthSession& auth, bool configured, QObject* parent = nullptr);
    ~LoginController() override;

    bool configured() const { return configured_; }
    bool codeStep() const { return !sentTo_.isEmpty(); }
    bool sending() const { return sending_; }
    bool verifying() const { return verifying_; }
    const QString& errorText() const { return errorText_; }
    const QString& sentTo() const { return sentTo_; }
    const QString& localeName() const { return localeName_; }
    void setLocaleName(const QString& name);
    bool emailEnabled() const { return configured_ && !sending_; }
    bool sendEnabled() const { return configured_ && !sending_; }

    Q_INVOKABLE void sendCode(const QString& email) { _sendCode(email); }
    Q_INVOKABLE void verifyCode(const QString& code) { _verifyCode(code); }
    Q_INVOKABLE void useDifferentEmail();
    // What the code input keeps of typed text: digits only, at most ten.
    Q_INVOKABLE static QString filterCode(const QString& typed);

    QCoro::Task<void> _sendCode(QString email);
    QCoro::Task<void> _verifyCode(QString code);

signals:
    void changed();
    // The code was accepted: the screen closes with the result true.
    void signedIn();

private:
    void setError(const QString& text);

    CloudAuthSession& auth_;
    bool configured_;
    bool sending_ = false;
    bool verifying_ = false;
    QString errorText_;
    QString sentTo_;
    QString localeName_ = QStringLiteral("en");
    LifeGuard guard_;
};

}  // namespace quillora
