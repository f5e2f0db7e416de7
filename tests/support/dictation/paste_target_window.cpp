/*
 * Times a paste on one clock: when the paste shortcut reached the field and when the field first
 * held text. Both times keep their first value until reset(), while the keystroke count goes on
 * rising.
 */
#include "support/dictation/paste_target_window.h"

#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>

#include "support/dictation/x_keyboard.h"

namespace quillora::test {

PasteTargetWindow::PasteTargetWindow() : field_(new Field(this)) {
    setWindowTitle(title);
    setGeometry(1300, 100, 420, 80);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(field_);
    QObject::connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty() && !textChangedAt_) textChangedAt_ = Clock::now();
    });
}

unsigned long PasteTargetWindow::windowId() const { return static_cast<unsigned long>(winId()); }

bool PasteTargetWindow::showFocused() {
    show();
    // X refuses the input focus to a window that is not viewable yet, so exposure comes first.
    if (!QTest::qWaitForWindowExposed(this, 10000)) return false;
    field_->setFocus();
    return XKeyboard::focus(windowId());
}

void PasteTargetWindow::reset() {
    // This emits textChanged with an empty text, which the constructor's handler ignores.
    field_->clear();
    pasteKeystrokes_ = 0;
    pasteKeystrokeAt_.reset();
    textChangedAt_.reset();
}

void PasteTargetWindow::Field::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        ++owner_->pasteKeystrokes_;
        // Stamped before the base class inserts the text, so a paste's keystroke time is not later
        // than its text time.
        if (!owner_->pasteKeystrokeAt_) owner_->pasteKeystrokeAt_ = Clock::now();
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace quillora::test
