import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// Asks for one line (or, with `multiline`, a few lines) of text: a title, an optional
// message, the field and cancel / confirm. The confirm button stays disabled while the
// trimmed text is empty unless `allowEmpty`. Enter confirms a one-line field, Esc cancels.
AppDialog {
    id: dialog
    property string message
    // Shows the message as an error (a failed save, for instance).
    property bool messageIsError: false
    property string text
    property string placeholder
    property string confirmText: l10n.t.ok
    property string cancelText: l10n.t.cancel
    property bool allowEmpty: false
    property bool multiline: false
    // How many lines the multi-line field shows before it scrolls (0: a fixed 140 px).
    property int visibleLines: 0
    property int maximumLength: 32767
    signal submitted(string text)
    signal cancelled()

    readonly property string currentText: multiline ? area.text : field.text
    readonly property bool canConfirm: allowEmpty || currentText.trim().length > 0
    property bool _answered: false

    function ask(initialText) {
        _answered = false
        field.text = initialText !== undefined ? initialText : dialog.text
        area.text = field.text
        open()
    }
    function confirm() {
        if (!canConfirm) return
        _answered = true
        close()
        submitted(currentText)
    }

    initialFocus: multiline ? area : field
    width: Math.min(480, parent ? parent.width - 2 * AppTheme.spacingXl : 480)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: if (!_answered) cancelled()

    contentItem: ColumnLayout {
        spacing: AppTheme.spacingM
        Label {
            Layout.fillWidth: true
            visible: dialog.message.length > 0
            text: dialog.message
            color: dialog.messageIsError ? AppTheme.error : AppTheme.textSecondary
            font.pixelSize: AppTheme.fontBody
            wrapMode: Text.Wrap
        }
        TextField {
            id: field
            objectName: "textInputDialogField"
            Layout.fillWidth: true
            visible: !dialog.multiline
            placeholderText: dialog.placeholder
            maximumLength: dialog.maximumLength
            selectByMouse: true
            Accessible.name: dialog.placeholder.length > 0 ? dialog.placeholder : dialog.title
            onAccepted: dialog.confirm()
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: dialog.visibleLines > 0
                                    ? dialog.visibleLines * areaMetrics.lineSpacing + area.topPadding + area.bottomPadding
                                    : 140
            visible: dialog.multiline
            FontMetrics { id: areaMetrics; font: area.font }
            TextArea {
                id: area
                objectName: "textInputDialogArea"
                placeholderText: dialog.placeholder
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                Accessible.name: dialog.placeholder.length > 0 ? dialog.placeholder : dialog.title
            }
        }
    }

    footer: RowLayout {
        spacing: AppTheme.spacingS
        Item { Layout.fillWidth: true }
        Button {
            objectName: "textInputDialogCancel"
            Layout.bottomMargin: AppTheme.spacingM
            text: dialog.cancelText
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "textInputDialogConfirm"
            Layout.rightMargin: AppTheme.spacingM
            Layout.bottomMargin: AppTheme.spacingM
            text: dialog.confirmText
            highlighted: true
            enabled: dialog.canConfirm
            onClicked: dialog.confirm()
        }
    }
}
