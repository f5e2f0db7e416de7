import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The whole user interface when start-up failed: the error, its stack trace and a button
// that copies both.
Rectangle {
    id: root
    objectName: AppKeys.bootstrapErrorRoot
    anchors.fill: parent
    color: "#121212"
    Material.theme: Material.Dark

    required property var controller

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        // Error icon: a red disc with an exclamation mark.
        Rectangle {
            Layout.alignment: Qt.AlignLeft
            width: 64
            height: 64
            radius: 32
            color: AppTheme.error
            Label {
                anchors.centerIn: parent
                text: "!"
                color: "white"
                font.pixelSize: 40
                font.bold: true
            }
        }
        Label {
            Layout.fillWidth: true
            text: root.controller.title
            color: "white"
            font.pixelSize: 28
            font.bold: true
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: root.controller.message
            color: "#E0E0E0"
            font.pixelSize: 16
            wrapMode: Text.Wrap
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: "#1E1E1E"
            border.color: "#5A1A1A"
            radius: 4
            ScrollView {
                anchors.fill: parent
                anchors.margins: 8
                TextArea {
                    objectName: AppKeys.bootstrapErrorText
                    text: root.controller.details
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    color: AppTheme.error
                    font.family: "monospace"
                    font.pixelSize: 12
                    background: null
                }
            }
        }
        Button {
            objectName: AppKeys.bootstrapErrorCopyButton
            Layout.fillWidth: true
            Material.background: AppTheme.error
            Material.foreground: "white"
            text: root.controller.buttonLabel
            onClicked: root.controller.copyError()
            contentItem: Item {
              implicitHeight: 24
              Row {
                anchors.centerIn: parent
                spacing: 8
                // Copy icon: two overlapping sheets.
                Item {
                    width: 18
                    height: 18
                    anchors.verticalCenter: parent.verticalCenter
                    Rectangle { x: 0; y: 0; width: 12; height: 13; color: "transparent"; border.color: "white"; border.width: 2; radius: 2 }
                    Rectangle { x: 5; y: 5; width: 12; height: 13; color: AppTheme.error; border.color: "white"; border.width: 2; radius: 2 }
                }
                Label {
                    text: root.controller.buttonLabel
                    color: "white"
                    font.bold: true
                    anchors.verticalCenter: parent.verticalCenter
                }
              }
            }
        }
    }
}
