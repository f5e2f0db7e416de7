import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// Asks for the vault's master password: `ask(mode)` opens it. Given a `prompt` (a
// VaultPasswordPrompt, whose `opened` the page answers with `askOffering`), it hands
// every answer to the prompt and stays open until the prompt is done: a wrong password is
// said here, with the field ready for another try, and `alternative` names a third button
// (the other way on the prompt offers). Without a prompt, `finished(password)` answers
// the entered (or, when changing, the new) password, `cancelled()` nothing.
// Only Cancel (or Esc) closes it: a click outside does not.
AppDialog {
    id: dialog
    objectName: "vaultPasswordDialog"
    closePolicy: checking ? Popup.NoAutoClose : Popup.CloseOnEscape
    width: Math.min(440, parent ? parent.width - 2 * AppTheme.spacingXl : 440)
    padding: AppTheme.spacingXl

    signal finished(string password)
    signal cancelled()

    property var prompt: null
    // The other way on the prompt offers (a third button), empty for none.
    property string alternative: ""
    readonly property bool checking: prompt ? prompt.checking : false
    property alias mode: form.mode
    readonly property bool setupMode: form.mode === VaultPasswordForm.Setup
    readonly property bool unlockMode: form.mode === VaultPasswordForm.Unlock
    readonly property bool changeMode: form.mode === VaultPasswordForm.ChangePassword

    VaultPasswordForm { id: form }

    Connections {
        target: dialog.prompt
        function onRejected(errorKey) {
            form.setError(errorKey)
            password.selectAll()
            password.forceActiveFocus()
        }
        function onClosed() { if (dialog.opened || dialog.visible) dialog.close() }
    }

    function ask(newMode) { askOffering(newMode, "") }
    function askOffering(newMode, alternativeText) {
        dialog.alternative = alternativeText
        form.mode = newMode
        password.text = ""
        confirmation.text = ""
        current.text = ""
        password.shown = confirmation.shown = current.shown = false
        open()
    }
    function submit() {
        if (dialog.checking) return
        if (form.submit(password.text, confirmation.text, current.text) !== VaultPasswordForm.Close) return
        const answer = password.text
        if (dialog.prompt) {
            dialog.prompt.answer(answer)
            return
        }
        close()
        finished(answer)
    }
    onRejected: cancelled()
    // Closed by the user (Cancel, Esc): the prompt hears a cancel; closed by the prompt, it
    // is not waiting any more and this does nothing.
    onClosed: if (dialog.prompt) dialog.prompt.answer("")

    header: RowLayout {
        spacing: AppTheme.spacingM
        Item { Layout.preferredWidth: AppTheme.spacingXl - AppTheme.spacingM }
        Icon { name: "lock"; color: AppTheme.primary; Layout.topMargin: AppTheme.spacingXl }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: AppTheme.spacingXl
            Layout.rightMargin: AppTheme.spacingXl
            text: dialog.setupMode ? l10n.t.vaultSetupTitle : dialog.unlockMode ? l10n.t.vaultUnlockTitle
                                                                                : l10n.t.vaultChangePassword
            font.pixelSize: AppTheme.fontTitle - 2
            font.bold: true
            color: AppTheme.textPrimary
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
        }
    }

    component PasswordField: TextField {
        id: input
        property bool shown: false
        Layout.fillWidth: true
        echoMode: shown ? TextInput.Normal : TextInput.Password
        passwordCharacter: "•"
        rightPadding: eye.width + AppTheme.spacingS
        // Tab goes from field to field: the eye is a pointer's control, and a key it held
        // would still type into the field it sits in.
        Accessible.name: placeholderText
        IconButton {
            id: eye
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            iconName: input.shown ? "visibility" : "visibility_off"
            iconSize: AppTheme.iconSizeDense
            toolTip: input.placeholderText
            focusPolicy: Qt.NoFocus
            onClicked: input.shown = !input.shown
        }
    }

    contentItem: ColumnLayout {
        spacing: AppTheme.spacingM

        Label {
            Layout.fillWidth: true
            visible: !dialog.changeMode
            text: dialog.setupMode ? l10n.t.vaultSetupDesc : l10n.t.vaultUnlockDesc
            color: AppTheme.textSecondary
            font.pixelSize: AppTheme.fontBody
            wrapMode: Text.Wrap
        }
        Rectangle {
            objectName: "vaultLockWarning"
            Layout.fillWidth: true
            visible: dialog.setupMode
            radius: AppTheme.radiusField
            color: AppTheme.alpha(AppTheme.warning, 0.15)
            border.color: AppTheme.alpha(AppTheme.warning, 0.5)
            implicitHeight: warningRow.implicitHeight + 2 * AppTheme.spacingM
            RowLayout {
                id: warningRow
                anchors.fill: parent
                anchors.margins: AppTheme.spacingM
                spacing: AppTheme.spacingS
                Icon { name: "warning"; color: AppTheme.warning; size: AppTheme.iconSizeDense }
                Label {
                    Layout.fillWidth: true
                    text: l10n.t.vaultLockWarning
                    color: AppTheme.warning
                    font.pixelSize: AppTheme.fontCaption
                    wrapMode: Text.Wrap
                }
            }
        }
        PasswordField {
            id: current
            objectName: "vaultCurrentPassword"
            visible: dialog.changeMode
            placeholderText: l10n.t.vaultCurrentPassword
        }
        PasswordField {
            id: password
            objectName: "vaultPassword"
            placeholderText: dialog.changeMode ? l10n.t.vaultNewPassword : l10n.t.vaultPasswordHint
            onAccepted: if (dialog.unlockMode) dialog.submit()
        }
        PasswordField {
            id: confirmation
            objectName: "vaultPasswordConfirm"
            visible: !dialog.unlockMode
            placeholderText: l10n.t.vaultPasswordConfirm
            onAccepted: dialog.submit()
        }
        Label {
            objectName: "vaultPasswordError"
            Layout.fillWidth: true
            visible: form.errorKey !== ""
            text: form.errorKey !== "" ? l10n.text(form.errorKey) : ""
            color: AppTheme.error
            font.pixelSize: AppTheme.fontCaption
            wrapMode: Text.Wrap
        }
        // The other way on, apart from the two answers so that a long text has the width.
        Button {
            objectName: "vaultPasswordAlternative"
            Layout.maximumWidth: parent.width
            visible: dialog.alternative !== "" && dialog.unlockMode
            text: dialog.alternative
            flat: true
            enabled: !dialog.checking
            Accessible.name: text
            onClicked: if (dialog.prompt) dialog.prompt.chooseAlternative()
        }
    }

    footer: DialogButtonBox {
        padding: AppTheme.spacingL
        background: null
        Button {
            objectName: "vaultPasswordCancel"
            text: l10n.t.cancel
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "vaultPasswordSubmit"
            text: dialog.unlockMode ? l10n.t.vaultUnlockProject : l10n.t.save
            highlighted: true
            enabled: !dialog.checking
            onClicked: dialog.submit()
        }
    }
}
