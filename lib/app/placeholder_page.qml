import QtQuick
import QtQuick.Controls.Material

Rectangle {
    anchors.fill: parent
    color: "#FAFAFA"
    Label {
        anchors.centerIn: parent
        text: "Quillora"
        font.pixelSize: 32
    }
}
