/*
 * Formats the error and stack trace it was given into two texts with different headings, one for
 * the screen and one for the clipboard.
 */
#include "app/bootstrap/bootstrap_error_controller.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quillora {

BootstrapErrorController::BootstrapErrorController(L10n texts, QString error, QString stackTrace, QObject* parent)
    : QObject(parent), texts_(std::move(texts)), error_(std::move(error)), stackTrace_(std::move(stackTrace)) {}

QString BootstrapErrorController::details() const {
    return QStringLiteral("ERROR:\n") + error_ + QStringLiteral("\n\nSTACK TRACE:\n") + stackTrace_;
}

QString BootstrapErrorController::clipboardText() const {
    return QStringLiteral("Quillora Bootstrap Error:\n") + error_ + QStringLiteral("\n\nStack trace:\n") + stackTrace_;
}

// Needs a running QGuiApplication, which owns the clipboard, and replaces whatever the clipboard
// held.
void BootstrapErrorController::copyError() const { QGuiApplication::clipboard()->setText(clipboardText()); }

}  // namespace quillora
