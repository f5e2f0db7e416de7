import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// A note tinted in the accent colour, read as one block.
Rectangle {
    id: card
    property string text
    property string iconName: "security"
    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 2 * AppTheme.spacingM
    radius: AppTheme.radiusField
    color: AppTheme.alpha(AppTheme.primary, 0.08)
    border.color: AppTheme.alpha(AppTheme.primary, 0.3)
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: AppTheme.spacingM
        spacing: AppTheme.spacingM
        Icon {
            Layout.alignment: Qt.AlignTop
            name: card.iconName
            size: AppTheme.iconSizeDense
            color: AppTheme.primary
        }
        Label {
            Layout.fillWidth: true
            text: card.text
            color: AppTheme.textSecondary
            font.pixelSize: AppTheme.fontCaption
            wrapMode: Text.Wrap
        }
    }
}
