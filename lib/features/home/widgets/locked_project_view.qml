import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// In place of the list while a locked project's vault is closed.
Item {
    id: view
    objectName: "lockedProjectView"
    signal unlockClicked()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 420)
        spacing: AppTheme.spacingM
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "lock"
            size: 72
            color: AppTheme.warning
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: l10n.t.vaultProjectLocked
            color: AppTheme.textPrimary
            font.pixelSize: AppTheme.fontTitle
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: l10n.t.vaultProjectLockedDesc
            color: AppTheme.textSecondary
            font.pixelSize: AppTheme.fontBody
            wrapMode: Text.Wrap
        }
        Button {
            objectName: "lockedProjectUnlockButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: AppTheme.spacingS
            highlighted: true
            Material.accent: AppTheme.warning
            icon.source: ""
            contentItem: RowLayout {
                spacing: AppTheme.spacingS
                Icon { name: "lock_open"; size: AppTheme.iconSizeDense; color: AppTheme.onPrimary }
                Label { text: l10n.t.vaultUnlockProject; color: AppTheme.onPrimary; font.pixelSize: AppTheme.fontBody; font.weight: Font.DemiBold }
            }
            Accessible.name: l10n.t.vaultUnlockProject
            onClicked: view.unlockClicked()
        }
    }
}
