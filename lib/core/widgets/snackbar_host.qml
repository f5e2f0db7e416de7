import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// Draws the window's SnackbarQueue at the bottom of its parent, at most 640 wide:
// errors in red, warnings in orange, confirmations in the accent colour.
Item {
    id: host
    objectName: "snackbarHost"
    property var queue
    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    height: bar.height + 2 * AppTheme.spacingL
    z: 1000
    visible: bar.opacity > 0

    readonly property bool showing: queue ? queue.showing : false
    readonly property string kind: queue ? queue.kind : ""
    readonly property string title: queue ? queue.title : ""
    readonly property string text: queue ? queue.text : ""
    readonly property string actionText: queue ? queue.actionText : ""
    readonly property color barColor: kind === "error" ? AppTheme.error
                                    : kind === "warning" ? AppTheme.warning
                                    : kind === "success" ? AppTheme.success : AppTheme.primary
    readonly property color textColor: kind === "error" ? AppTheme.textPrimary : AppTheme.onPrimary

    Rectangle {
        id: bar
        objectName: "snackbar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: AppTheme.spacingL
        width: Math.min(640, host.width - 2 * AppTheme.spacingL)
        height: row.implicitHeight + 2 * AppTheme.spacingM
        radius: AppTheme.radiusField
        color: host.barColor
        opacity: host.showing ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        Accessible.role: Accessible.AlertMessage
        Accessible.name: host.title.length > 0 ? host.title + ": " + host.text : host.text

        RowLayout {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: AppTheme.spacingL
            anchors.rightMargin: AppTheme.spacingS
            spacing: AppTheme.spacingS
            ColumnLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingXs
                Label {
                    Layout.fillWidth: true
                    visible: host.title.length > 0
                    text: host.title
                    color: host.textColor
                    font.pixelSize: AppTheme.fontBody
                    font.bold: true
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "snackbarText"
                    Layout.fillWidth: true
                    text: host.text
                    color: host.textColor
                    font.pixelSize: AppTheme.fontBody
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                }
            }
            Button {
                objectName: "snackbarAction"
                visible: host.actionText.length > 0
                text: host.actionText
                flat: true
                Material.foreground: host.textColor
                onClicked: host.queue.triggerAction()
            }
        }
    }
}
