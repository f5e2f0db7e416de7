#pragma once

#include <QObject>
#include <QString>

namespace quillora {

// The start-up error screen's state: the error and its stack trace, fixed at construction,
// and the fixed texts of the screen.
class BootstrapErrorController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString buttonLabel READ buttonLabel CONSTANT)
    Q_PROPERTY(QString details READ details CONSTANT)
public:
    BootstrapErrorController(QString error, QString stackTrace, QObject* parent = nullptr);

    static QString title() { return QStringLiteral("Quillora - Chyba pri štarte"); }
    static QString message() {
        return QStringLiteral("Aplikácia sa nepodarila spustiť. Skopírujte túto chybu a pošlite ju vývojárovi:");
    }
    static QString buttonLabel() { return QStringLiteral("Kopírovať chybu"); }

    // The text shown in the box.
    QString details() const;
    // The text the button copies.
    QString clipboardText() const;

    Q_INVOKABLE void copyError() const;

private:
    QString error_;
    QString stackTrace_;
};

}  // namespace quillora
