/*
 * Wires one key capture to the sheet's callbacks and language, and closes the sheet after
 * whichever of its three ways succeeds. The capture's saved signal starts a short delay before
 * closing, while the other two ways await the caller's callback first. All of them end in close(),
 * where open_ lets the closed signal out once. Since the waits may outlast the controller, each
 * way takes a life token beforehand and closes only if that still holds.
 */
#include "features/onboarding/widgets/groq_provider_picker_controller.h"

#include <QPointer>
#include <QTimer>
#include <qcoro/qcorotimer.h>

#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "l10n/l10n_delegate.h"
#include "l10n/l10n_scope.h"

namespace quillora {

L10n GroqProviderPickerController::texts() const {
    return options_.l10n ? options_.l10n->current() : lookupL10n(QStringLiteral("en"));
}

GroqProviderPickerController::GroqProviderPickerController(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    GroqKeyCapture::Options capture;
    capture.validate = options_.validateGroqKey;
    capture.store = options_.onSaveGroqKey;
    capture.readClipboard = options_.readClipboard;
    capture.openUrl = options_.openUrl;
    capture.wait = options_.wait;
    // Each text is looked up when the capture asks for it, not here, so a language changed
    // meanwhile applies to the next message. The lambdas hold `this`; the capture that calls them
    // is owned by the controller.
    const auto text = [this](QString (L10n::*message)() const) -> std::function<QString()> {
        return [this, message] { return (texts().*message)(); };
    };
    capture.texts = {.verifying = text(&L10n::onboardingKeyVerifying),
                     .invalid = text(&L10n::onboardingGroqKeyInvalid),
                     .saveFailed = text(&L10n::onboardingKeySaveFailed),
                     .clipboardEmpty = text(&L10n::onboardingClipboardEmpty),
                     .unanswered = options_.unansweredText ? options_.unansweredText
                                                           : text(&L10n::onboardingGroqKeyUnanswered)};
    capture.logPrefix = QStringLiteral("[GROQ_PICKER]");
    capture.verbose = false;
    capture.clearErrorOnEdit = true;
    keyCapture_ = std::make_unique<GroqKeyCapture>(std::move(capture));
    connect(keyCapture_.get(), &GroqKeyCapture::saved, this, [this] {
        auto closing = closeAfterSave();
        Q_UNUSED(closing);
    });
}

GroqProviderPickerController::~GroqProviderPickerController() { keyCapture_->setShown(false); }

QObject* GroqProviderPickerController::keyCaptureObject() const { return keyCapture_.get(); }

void GroqProviderPickerController::close() {
    if (!open_) return;
    // Cleared before the signal, so a handler that leads back here returns at once, and so does a
    // delayed close after the user has already skipped.
    open_ = false;
    keyCapture_->setShown(false);
    emit closed();
}

void GroqProviderPickerController::shown() {
    auto retrying = keyCapture_->retryClipboardDetect();
    Q_UNUSED(retrying);
}

// An earlier round may still be waiting; the two share saving_ and the last key tried, so a key
// that stays on the clipboard is not checked by both.
void GroqProviderPickerController::resumed() {
    if (!open_ || keyCapture_->isSaved() || keyCapture_->isSaving()) return;
    keyCapture_->clearAutoDetectAttempted();
    auto retrying = keyCapture_->retryClipboardDetect();
    Q_UNUSED(retrying);
}

QCoro::Task<void> GroqProviderPickerController::closeAfterSave() {
    const LifeToken alive = guard_.token();
    // Long enough to read "saved" on the button.
    if (options_.wait) {
        auto waiting = options_.wait(closeDelayMs);
        co_await waiting;
    } else {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(closeDelayMs);
        co_await timer;
    }
    if (alive) close();
}

void GroqProviderPickerController::openOwnProvider() {
    auto running = openOwnProviderAsync();
    Q_UNUSED(running);
}

void GroqProviderPickerController::skip() {
    auto running = skipAsync();
    Q_UNUSED(running);
}

QCoro::Task<void> GroqProviderPickerController::openOwnProviderAsync() {
    const LifeToken alive = guard_.token();
    try {
        // Without a callback there is nothing to wait for and the sheet closes at once.
        if (options_.onOpenOwnProvider) {
            auto opening = options_.onOpenOwnProvider();
            co_await opening;
        }
    } catch (...) {
        // The caller's failure keeps the sheet open: the user can choose again.
        Logger::print(QStringLiteral("[GROQ_PICKER] onOpenOwnProvider threw: ") + exceptionText(std::current_exception()));
        co_return;
    }
    if (alive) close();
}

// Works like openOwnProviderAsync: the sheet stays open until the callback has finished, and a
// throw returns before close(), leaving open_ true.
QCoro::Task<void> GroqProviderPickerController::skipAsync() {
    const LifeToken alive = guard_.token();
    try {
        if (options_.onSkip) {
            auto skipping = options_.onSkip();
            co_await skipping;
        }
    } catch (...) {
        // The caller's failure keeps the sheet open: the user can choose again.
        Logger::print(QStringLiteral("[GROQ_PICKER] onSkip threw: ") + exceptionText(std::current_exception()));
        co_return;
    }
    if (alive) close();
}

}  // namespace quillora
