import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// One fact: the label at the left, the value at the right.
RowLayout {
    id: tile
    property string label
    property string value
    Layout.fillWidth: true
    Layout.leftMargin: AppTheme.spacingL
    Layout.rightMargin: AppTheme.spacingL
    Layout.topMargin: AppTheme.spacingXs
    Layout.bottomMargin: AppTheme.spacingXs
    spacing: AppTheme.spacingM
    Label {
        Layout.fillWidth: true
        text: tile.label
        color: AppTheme.textSecondary
        font.pixelSize: AppTheme.fontBody
        elide: Text.ElideRight
    }
    Label {
        objectName: tile.objectName.length > 0 ? tile.objectName + "_value" : ""
        text: tile.value
        color: AppTheme.textPrimary
        font.pixelSize: AppTheme.fontBody
    }
}
