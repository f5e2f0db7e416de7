#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>

namespace quillora {

// The keyboard of a dialog or sheet (`popup`, a Qt Quick Controls Popup): the popup takes
// the keyboard as it opens, so that Esc closes this popup and no page below it, and
// the focus comes back to it when a popup above it closes; once it closes, the keyboard
// is back where it was before it opened (the page's, for Esc to go back). The typing goes to
// `initialFocus`, or else to the first field that takes text, as soon as the popup
// shows. Return or Enter that no control inside took presses the button that has the
// keyboard, or else `defaultButton`, while it is shown and enabled. In a multi-line field Tab moves on as in any other field, and
// Enter presses `defaultButton` too (Shift+Enter breaks the line). A popup that Esc does
// not close hears it as `escapePressed`, to take its own way out.
class PopupKeyboard : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* popup READ popup WRITE setPopup NOTIFY popupChanged)
    Q_PROPERTY(QQuickItem* initialFocus READ initialFocus WRITE setInitialFocus NOTIFY initialFocusChanged)
    Q_PROPERTY(QQuickItem* defaultButton READ defaultButton WRITE setDefaultButton NOTIFY defaultButtonChanged)

public:
    explicit PopupKeyboard(QObject* parent = nullptr);

    QObject* popup() const { return popup_; }
    void setPopup(QObject* popup);
    QQuickItem* initialFocus() const { return initialFocus_; }
    void setInitialFocus(QQuickItem* item);
    QQuickItem* defaultButton() const { return defaultButton_; }
    void setDefaultButton(QQuickItem* button);

    // The first shown and enabled item below `under` (in the order of its children) that
    // takes typed text: a text field or an editable text area; null when there is none.
    static QQuickItem* firstField(QQuickItem* under);

signals:
    void escapePressed();
    void popupChanged();
    void initialFocusChanged();
    void defaultButtonChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onAboutToShow();
    void onVisibleChanged();

private:
    // The popup's own item, which holds its header, content and footer.
    QQuickItem* popupItem() const;
    // A key for the multi-line field inside the popup that has the keyboard: true when
    // it was taken here.
    bool multiLineFieldKey(QKeyEvent* key);
    bool pressDefaultButton();

    QPointer<QObject> popup_;
    QPointer<QQuickItem> watched_;
    QPointer<QQuickWindow> window_;
    QPointer<QQuickItem> focusBefore_;
    QPointer<QQuickItem> initialFocus_;
    QPointer<QQuickItem> defaultButton_;
};

}  // namespace quillora
