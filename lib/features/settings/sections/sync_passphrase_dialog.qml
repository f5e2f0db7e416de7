import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// Asks for the sync passphrase: twice when setting sync up, once to unlock. Submitting
// checks the length (and the match) through the section's controller; Enter submits nothing.
AppDialog {
    id: dialog
    objectName: "syncPassphraseDialog"
    property bool setup: true
    property var controller
    property bool shown: false
    property string errorText
    // The trimmed passphrase, when the dialog was submitted.
    signal submitted(string passphrase)

    function ask(isSetup) {
        setup = isSetup
        shown = false
        errorText = ""
        passphraseField.text = ""
        confirmField.text = ""
        open()
    }
    function submit() {
        errorText = controller.passphraseError(setup, passphraseField.text, confirmField.text)
        if (errorText.length > 0) return
        const passphrase = passphraseField.text.trim()
        close()
        submitted(passphrase)
    }

    closePolicy: Popup.CloseOnEscape
    // The content is at most 360 px wide.
    width: Math.min(360 + leftPadding + rightPadding, parent ? parent.width - 2 * AppTheme.spacingXl : 408)
    title: setup ? l10n.t.syncDialogSetupTitle : l10n.t.syncDialogUnlockTitle
    onOpened: passphraseField.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: AppTheme.spacingM
        Label {
            Layout.fillWidth: true
            text: dialog.setup ? l10n.t.syncDialogSetupBody : l10n.t.syncDialogUnlockBody
            color: AppTheme.textSecondary
            font.pixelSize: AppTheme.fontBody
            wrapMode: Text.Wrap
        }
        // Each field keeps its name above it: a masked field that holds text shows no
        // placeholder, and the two would look alike.
        Label {
            objectName: "syncPassphraseLabel"
            Layout.fillWidth: true
            Layout.bottomMargin: -AppTheme.spacingS
            text: l10n.t.syncPassphraseLabel
            color: AppTheme.textMuted
            font.pixelSize: AppTheme.fontCaption
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spacingXs
            TextField {
                id: passphraseField
                objectName: "syncPassphraseField"
                Layout.fillWidth: true
                Accessible.name: l10n.t.syncPassphraseLabel
                echoMode: dialog.shown ? TextInput.Normal : TextInput.Password
                passwordCharacter: "\u2022"
            }
            IconButton {
                id: passphraseEye
                objectName: "syncPassphraseEye"
                iconName: dialog.shown ? "visibility_off" : "visibility"
                toolTip: dialog.shown ? l10n.t.syncHidePassphrase : l10n.t.syncShowPassphrase
                onClicked: dialog.shown = !dialog.shown
            }
        }
        Label {
            objectName: "syncConfirmPassphraseLabel"
            visible: dialog.setup
            Layout.fillWidth: true
            Layout.bottomMargin: -AppTheme.spacingS
            text: l10n.t.syncConfirmPassphraseLabel
            color: AppTheme.textMuted
            font.pixelSize: AppTheme.fontCaption
            wrapMode: Text.Wrap
        }
        TextField {
            id: confirmField
            objectName: "syncConfirmPassphraseField"
            visible: dialog.setup
            Layout.fillWidth: true
            // Beside the first field's eye button, so both fields are as wide.
            Layout.rightMargin: passphraseEye.width + AppTheme.spacingXs
            Accessible.name: l10n.t.syncConfirmPassphraseLabel
            echoMode: dialog.shown ? TextInput.Normal : TextInput.Password
            passwordCharacter: "\u2022"
        }
        Label {
            objectName: "syncPassphraseError"
            visible: dialog.errorText.length > 0
            Layout.fillWidth: true
            text: dialog.errorText
            color: AppTheme.error
            font.pixelSize: AppTheme.fontBody
            wrapMode: Text.Wrap
        }
    }

    footer: RowLayout {
        spacing: AppTheme.spacingS
        Item { Layout.fillWidth: true }
        Button {
            objectName: "syncPassphraseCancel"
            Layout.bottomMargin: AppTheme.spacingM
            text: l10n.t.cancel
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "syncPassphraseSubmit"
            Layout.bottomMargin: AppTheme.spacingM
            Layout.rightMargin: AppTheme.spacingM
            text: dialog.setup ? l10n.t.syncEnableButton : l10n.t.syncUnlockButton
            highlighted: true
            onClicked: dialog.submit()
        }
    }
}
