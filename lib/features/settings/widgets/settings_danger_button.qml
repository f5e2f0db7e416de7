import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// A full-width outlined button for an action that destroys something.
Button {
    id: button
    property string label
    Layout.fillWidth: true
    Layout.leftMargin: AppTheme.spacingS
    Layout.rightMargin: AppTheme.spacingS
    flat: true
    Accessible.name: label
    background: Rectangle {
        radius: AppTheme.radiusField
        color: button.hovered ? AppTheme.alpha(AppTheme.error, 0.08) : AppTheme.transparent
        border.width: button.visualFocus ? 2 : 1
        border.color: AppTheme.error
    }
    contentItem: RowLayout {
        spacing: AppTheme.spacingS
        Item { Layout.fillWidth: true }
        Icon {
            name: "delete_forever"
            size: AppTheme.iconSizeDense
            color: AppTheme.error
        }
        Label {
            text: button.label
            color: AppTheme.error
            font.pixelSize: AppTheme.fontBody
            elide: Text.ElideRight
        }
        Item { Layout.fillWidth: true }
    }
}
