#pragma once

#include <QObject>
#include <QString>

namespace quillora {

// The vault password dialog's rules, apart from its view: what a submit does in each
// mode. Lengths count the characters as typed; nothing is trimmed.
class VaultPasswordForm : public QObject {
    Q_OBJECT
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY changed)
    Q_PROPERTY(QString errorKey READ errorKey NOTIFY changed)
public:
    enum Mode { Setup, Unlock, ChangePassword };
    Q_ENUM(Mode)
    enum Outcome { Stay, Close };
    Q_ENUM(Outcome)
    static constexpr int minimumLength = 6;

    explicit VaultPasswordForm(QObject* parent = nullptr) : QObject(parent) {}

    int mode() const { return mode_; }
    void setMode(int mode);
    // The catalogue key of the error to show ("vaultPasswordTooShort", ...), or empty.
    QString errorKey() const { return errorKey_; }

    // Close: the dialog answers `password` (the new one in ChangePassword). Stay: it
    // stays open, with `errorKey` set when the input was wrong.
    Q_INVOKABLE int submit(const QString& password, const QString& confirmation, const QString& current);
    // An error found by the caller after the dialog's own checks (a wrong password).
    Q_INVOKABLE void setError(const QString& key);

signals:
    void changed();

private:
    int mode_ = Setup;
    QString errorKey_;
};

}  // namespace quillora
