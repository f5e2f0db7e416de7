import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// A question before an action: cancel first, the confirming button last (red when the
// action destroys something). `answered(true)` for confirm, `answered(false)` for cancel;
// Esc or a click outside closes it without an answer (`dismissed`), which callers treat
// as cancel. Enter confirms.
AppDialog {
    id: dialog
    property string message
    property string confirmText: l10n.t.confirm
    property string cancelText: l10n.t.cancel
    property bool destructive: false
    // The confirming button's colour; red for a destructive action unless set.
    property color confirmColor: destructive ? AppTheme.error : AppTheme.primary
    signal answered(bool confirmed)
    signal dismissed()

    property bool _answered: false
    function ask() { _answered = false; open() }
    function answer(value) { _answered = true; close(); answered(value) }

    initialFocus: body
    width: Math.min(440, parent ? parent.width - 2 * AppTheme.spacingXl : 440)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: if (!_answered) dismissed()

    contentItem: ColumnLayout {
        id: body
        focus: true
        Keys.onReturnPressed: dialog.answer(true)
        Keys.onEnterPressed: dialog.answer(true)
        Label {
            objectName: "confirmDialogMessage"
            Layout.fillWidth: true
            text: dialog.message
            visible: dialog.message.length > 0
            color: AppTheme.textSecondary
            font.pixelSize: AppTheme.fontBody
            wrapMode: Text.Wrap
        }
    }

    footer: RowLayout {
        spacing: AppTheme.spacingS
        Item { Layout.fillWidth: true }
        Button {
            objectName: "confirmDialogCancel"
            Layout.bottomMargin: AppTheme.spacingM
            text: dialog.cancelText
            flat: true
            onClicked: dialog.answer(false)
        }
        Button {
            objectName: "confirmDialogConfirm"
            Layout.rightMargin: AppTheme.spacingM
            Layout.bottomMargin: AppTheme.spacingM
            text: dialog.confirmText
            highlighted: true
            Material.accent: dialog.confirmColor
            onClicked: dialog.answer(true)
        }
    }
}
