import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The root view until the home screen exists: the app's name on the themed background.
Rectangle {
    id: root
    objectName: AppKeys.appRoot
    anchors.fill: parent
    color: AppTheme.screenBackground
    Material.theme: Material.Dark
    Material.accent: AppTheme.primary
    Material.primary: AppTheme.primary

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 96
            height: 96
            radius: 48
            gradient: Gradient {
                GradientStop { position: 0.0; color: AppTheme.idleGradient[0] }
                GradientStop { position: 1.0; color: AppTheme.idleGradient[1] }
            }
            border.color: AppTheme.primary
            border.width: 3
            Rectangle {
                anchors.centerIn: parent
                width: 28
                height: 44
                radius: 14
                color: AppTheme.primary
            }
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Quillora"
            color: AppTheme.onBackground
            font.pixelSize: 32
            font.bold: true
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: Qt.application.version
            color: AppTheme.secondary
            font.pixelSize: 14
        }
    }
}
