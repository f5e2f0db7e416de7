/*
 * Holds one message at a time; a replacement, a timeout and an action all run the leaving
 * message's hook through hideCurrent().
 */
#include "core/widgets/snackbar_queue.h"

namespace quillora {

SnackbarQueue::SnackbarQueue(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &SnackbarQueue::dismiss);
}

void SnackbarQueue::show(Message message) {
    if (message.text.isEmpty() && message.title.isEmpty()) return;
    hideCurrent();
    current_ = std::move(message);
    showing_ = true;
    // A countdown left by the previous message would dismiss a persistent one.
    if (current_.persistent)
        timer_.stop();
    else
        timer_.start(current_.durationMs > 0 ? current_.durationMs : kDefaultDurationMs);
    emit changed();
    emit shown(current_.text, current_.kind);
}

void SnackbarQueue::showMessage(const QString& text, const QString& kind, int durationMs) {
    show({text, kind.isEmpty() ? QStringLiteral("info") : kind, durationMs, {}, {}, {}});
}

void SnackbarQueue::dismiss() {
    timer_.stop();
    if (!showing_) return;
    // Cleared before the hook runs, so a dismiss() from inside it returns early.
    showing_ = false;
    current_.action = {};
    hideCurrent();
    emit changed();
}

void SnackbarQueue::hideCurrent() {
    // Taken first: the hook may post the next message.
    auto hidden = std::move(current_.onHidden);
    // A moved-from std::function has an unspecified state; emptying it keeps the hook to one run.
    current_.onHidden = {};
    if (hidden) hidden();
}

void SnackbarQueue::triggerAction() {
    // Taken before dismiss() clears it, and run last so that a message it posts stays up.
    auto action = std::move(current_.action);
    dismiss();
    if (action) action();
}

}  // namespace quillora
