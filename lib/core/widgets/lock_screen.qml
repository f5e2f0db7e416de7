import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The application's lock: verifies the user by itself once shown, and offers a retry.
Rectangle {
    id: screen
    objectName: "lockScreen"
    required property var controller   // a LockScreenController
    color: AppTheme.screenBackground

    Component.onCompleted: Qt.callLater(screen.controller.authenticate)

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(screen.width - 2 * AppTheme.spacingXl, 420)
        spacing: AppTheme.spacingL

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 112; height: 112
            radius: 28
            color: AppTheme.alpha(AppTheme.primary, 0.15)
            border.color: AppTheme.alpha(AppTheme.primary, 0.4)
            Icon { anchors.centerIn: parent; name: "lock"; size: 56; color: AppTheme.primary }
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Quillora"
            font.pixelSize: 32
            font.bold: true
            color: AppTheme.textPrimary
        }
        Label {
            objectName: "lockScreenStatus"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: screen.controller.authenticating ? l10n.t.lockScreenAuthenticating : l10n.t.lockScreenUnlockToContinue
            color: AppTheme.textSecondary
            font.pixelSize: AppTheme.fontHeading
            wrapMode: Text.Wrap
        }
        Rectangle {
            objectName: "lockScreenError"
            Layout.fillWidth: true
            visible: screen.controller.errorText !== ""
            radius: AppTheme.radiusCard
            color: AppTheme.alpha(AppTheme.error, 0.15)
            border.color: AppTheme.alpha(AppTheme.error, 0.5)
            implicitHeight: errorLabel.implicitHeight + 2 * AppTheme.spacingM
            Label {
                id: errorLabel
                anchors.fill: parent
                anchors.margins: AppTheme.spacingM
                text: screen.controller.errorText
                color: AppTheme.error
                font.pixelSize: AppTheme.fontBody
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
        Item {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: retry.implicitWidth
            implicitHeight: retry.implicitHeight
            Button {
                id: retry
                objectName: "lockScreenRetry"
                visible: !screen.controller.authenticating
                highlighted: true
                icon.source: ""
                text: l10n.t.lockScreenUnlock
                Accessible.name: text
                leftPadding: AppTheme.spacingXl + AppTheme.iconSize
                Icon {
                    anchors.left: parent.left
                    anchors.leftMargin: AppTheme.spacingL
                    anchors.verticalCenter: parent.verticalCenter
                    name: "fingerprint"
                    color: AppTheme.onPrimary
                    size: AppTheme.iconSizeDense
                }
                onClicked: screen.controller.authenticate()
            }
            BusyIndicator {
                anchors.centerIn: parent
                visible: screen.controller.authenticating
                running: visible
            }
        }
    }
}
