#include "core/widgets/popup_keyboard.h"

#include <QKeyEvent>
#include <QQuickWindow>

namespace quillora {

PopupKeyboard::PopupKeyboard(QObject* parent) : QObject(parent) {}

void PopupKeyboard::setPopup(QObject* popup) {
    if (popup_ == popup) return;
    if (popup_) disconnect(popup_, nullptr, this, nullptr);
    if (watched_) watched_->removeEventFilter(this);
    watched_ = nullptr;
    popup_ = popup;
    if (popup_) {
        // Without the focus a popup leaves the keys with the page below: Esc would go back
        // a page under an open dialog.
        popup_->setProperty("focus", true);
        connect(popup_, SIGNAL(aboutToShow()), this, SLOT(onAboutToShow()));
        connect(popup_, SIGNAL(visibleChanged()), this, SLOT(onVisibleChanged()));
        onVisibleChanged();
    }
    emit popupChanged();
}

void PopupKeyboard::setInitialFocus(QQuickItem* item) {
    if (initialFocus_ == item) return;
    initialFocus_ = item;
    emit initialFocusChanged();
}

void PopupKeyboard::setDefaultButton(QQuickItem* button) {
    if (defaultButton_ == button) return;
    defaultButton_ = button;
    emit defaultButtonChanged();
}

QQuickItem* PopupKeyboard::popupItem() const {
    auto* content = popup_ ? popup_->property("contentItem").value<QQuickItem*>() : nullptr;
    return content ? content->parentItem() : nullptr;
}

QQuickItem* PopupKeyboard::firstField(QQuickItem* under) {
    if (!under || !under->isVisible() || !under->isEnabled()) return nullptr;
    const bool takesText = under->inherits("QQuickTextInput")
                           || (under->inherits("QQuickTextEdit") && !under->property("readOnly").toBool());
    if (takesText) return under;
    for (QQuickItem* child : under->childItems())
        if (QQuickItem* found = firstField(child)) return found;
    return nullptr;
}

void PopupKeyboard::onAboutToShow() {
    auto* parent = popup_ ? popup_->property("parent").value<QQuickItem*>() : nullptr;
    focusBefore_ = parent && parent->window() ? parent->window()->activeFocusItem() : nullptr;
}

void PopupKeyboard::onVisibleChanged() {
    if (!popup_) return;
    if (!popup_->property("visible").toBool()) {
        if (window_) window_->removeEventFilter(this);
        window_ = nullptr;
        // Qt hands the focus to an open popup below this one, or else to the window's
        // root, where no page hears a key.
        QQuickWindow* window = focusBefore_ ? focusBefore_->window() : nullptr;
        const bool lost = window && (!window->activeFocusItem() || window->activeFocusItem() == window->contentItem());
        if (lost && focusBefore_->isVisible()) focusBefore_->forceActiveFocus(Qt::PopupFocusReason);
        focusBefore_ = nullptr;
        return;
    }
    QQuickItem* item = popupItem();
    if (item != watched_) {
        if (watched_) watched_->removeEventFilter(this);
        watched_ = item;
        if (watched_) watched_->installEventFilter(this);
    }
    if (item && item->window() != window_) {
        if (window_) window_->removeEventFilter(this);
        window_ = item->window();
        if (window_) window_->installEventFilter(this);
    }
    // The popup's item is shown by now, so are the fields its current state shows.
    QQuickItem* target = initialFocus_ && initialFocus_->isVisible() ? initialFocus_.data() : firstField(item);
    if (target) {
        target->forceActiveFocus(Qt::PopupFocusReason);
        // A field that opens filled (an edit) goes on from its end.
        const QVariant length = target->property("length");
        if (length.isValid()) target->setProperty("cursorPosition", length);
    }
    else if (item) item->forceActiveFocus(Qt::PopupFocusReason);
}

bool PopupKeyboard::pressDefaultButton() {
    if (!defaultButton_ || !defaultButton_->isVisible() || !defaultButton_->isEnabled()) return false;
    QMetaObject::invokeMethod(defaultButton_, "clicked");
    return true;
}

bool PopupKeyboard::multiLineFieldKey(QKeyEvent* key) {
    QQuickItem* focused = window_ ? window_->activeFocusItem() : nullptr;
    if (!focused || !focused->inherits("QQuickTextEdit") || !watched_ || !watched_->isAncestorOf(focused)) return false;
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !(modifiers & Qt::ControlModifier)) {
        const bool forward = key->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier);
        QQuickItem* next = focused->nextItemInFocusChain(forward);
        if (next && next != focused) next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && !(modifiers & Qt::ShiftModifier) && defaultButton_) {
        // A default button that cannot be pressed yet (no title typed) leaves the key unused.
        pressDefaultButton();
        return true;
    }
    return false;
}

bool PopupKeyboard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Before the field sees it: a multi-line field would type the Tab and the line break.
    if (watched == window_ && multiLineFieldKey(key)) return true;
    // A key reaches the popup's own item when no control inside took it.
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == watched_ && enter) {
        // A button with the keyboard is the one Enter means (Qt's buttons take Space only).
        QQuickItem* focused = window_ ? window_->activeFocusItem() : nullptr;
        const bool onButton = focused && focused->inherits("QQuickAbstractButton") && watched_->isAncestorOf(focused);
        if (onButton && focused->isEnabled()) QMetaObject::invokeMethod(focused, "clicked");
        if (onButton || pressDefaultButton()) {
            key->accept();
            return true;
        }
    }
    // Seen before the popup's own item: a popup that closes on Esc does so itself.
    constexpr int closeOnEscape = 0x10;  // Popup.CloseOnEscape
    const bool closes = popup_ && (popup_->property("closePolicy").toInt() & closeOnEscape);
    if (watched == watched_ && key->key() == Qt::Key_Escape && !closes) {
        key->accept();
        emit escapePressed();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quillora
