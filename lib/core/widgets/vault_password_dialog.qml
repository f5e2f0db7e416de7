import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// Asks for the vault's master password: `ask(mode)` opens it; `finished(password)`
// answers the entered (or, when changing, the new) password, `cancelled()` nothing.
// Only Cancel closes it: a click outside does not.
Dialog {
    id: dialog
    objectName: "vaultPasswordDialog"
    modal: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: Math.min(440, (parent ? parent.width : 440) - 2 * AppTheme.spacingXl)
    padding: AppTheme.spacingXl
    // A popup in the overlay does not inherit the page's theme.
    Material.theme: Material.Dark
    Material.accent: AppTheme.primary
    Material.background: AppTheme.sheet
    Overlay.modal: Rectangle { color: AppTheme.scrim }

    signal finished(string password)
    signal cancelled()

    property alias mode: form.mode
    readonly property bool setupMode: form.mode === VaultPasswordForm.Setup
    readonly property bool unlockMode: form.mode === VaultPasswordForm.Unlock
    readonly property bool changeMode: form.mode === VaultPasswordForm.ChangePassword

    VaultPasswordForm { id: form }

    function ask(newMode) {
        form.mode = newMode
        password.text = ""
        confirmation.text = ""
        current.text = ""
        password.shown = confirmation.shown = current.shown = false
        open()
    }
    function submit() {
        if (form.submit(password.text, confirmation.text, current.text) === VaultPasswordForm.Close) {
            const answer = password.text
            close()
            finished(answer)
        }
    }
    onOpened: (changeMode ? current : password).forceActiveFocus()
    onRejected: cancelled()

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
        Accessible.name: placeholderText
        IconButton {
            id: eye
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            iconName: input.shown ? "visibility" : "visibility_off"
            iconSize: AppTheme.iconSizeDense
            toolTip: input.placeholderText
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
            onClicked: dialog.submit()
        }
    }
}
