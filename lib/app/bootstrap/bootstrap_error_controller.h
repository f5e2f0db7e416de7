#pragma once

#include <QObject>
#include <QString>

#include "l10n/l10n.h"

namespace quillora {

// The start-up error screen's state: the error and its stack trace, fixed at construction,
// and the screen's texts in the language the interface speaks at the moment of the failure.
class BootstrapErrorController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString buttonLabel READ buttonLabel CONSTANT)
    Q_PROPERTY(QString details READ details CONSTANT)
public:
    BootstrapErrorController(L10n texts, QString error, QString stackTrace, QObject* parent = nullptr);

    QString title() const { return texts_.startupErrorTitle(); }
    QString message() const { return texts_.startupErrorMessage(); }
    QString buttonLabel() const { return texts_.startupErrorCopy(); }

    // The text shown in the box.
    QString details() const;
    // The text the button copies.
    QString clipboardText() const;

    Q_INVOKABLE void copyError() const;

private:
    L10n texts_;
    QString error_;
    QString stackTrace_;
};

}  // namespace quillora
