import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// A setting chosen on a scale: the title with the value's label at its right, a subtitle
// and a slider that reports every move.
Item {
    id: tile
    property string title
    property string subtitle
    property real value
    property real from: 0
    property real to: 60
    property int divisions: 12
    property string valueLabel
    signal moved(real value)

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 2 * AppTheme.spacingS

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: AppTheme.spacingL
        anchors.rightMargin: AppTheme.spacingL
        spacing: 2
        RowLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spacingS
            Label {
                Layout.fillWidth: true
                text: tile.title
                color: AppTheme.textPrimary
                font.pixelSize: AppTheme.fontBody
                wrapMode: Text.Wrap
            }
            Label {
                objectName: tile.objectName.length > 0 ? tile.objectName + "_value" : ""
                text: tile.valueLabel
                color: AppTheme.primary
                font.pixelSize: AppTheme.fontBody
                font.bold: true
            }
        }
        Label {
            Layout.fillWidth: true
            visible: tile.subtitle.length > 0
            text: tile.subtitle
            color: AppTheme.textMuted
            font.pixelSize: AppTheme.fontCaption
            wrapMode: Text.Wrap
        }
        Slider {
            objectName: tile.objectName.length > 0 ? tile.objectName + "_slider" : ""
            Layout.fillWidth: true
            from: tile.from
            to: tile.to
            stepSize: (tile.to - tile.from) / tile.divisions
            snapMode: Slider.SnapAlways
            value: tile.value
            Accessible.name: tile.title
            onMoved: tile.moved(value)
        }
    }
}
