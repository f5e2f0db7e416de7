import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// One tip of the empty list: an icon, a heading and a line or two below it.
Rectangle {
    id: tip
    property string iconName
    property string heading
    property string body
    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 2 * AppTheme.spacingM
    radius: AppTheme.radiusCard
    color: AppTheme.card
    border.color: AppTheme.alpha(AppTheme.primary, 0.15)
    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: AppTheme.spacingM
        spacing: AppTheme.spacingXs
        RowLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spacingS
            Icon { Layout.alignment: Qt.AlignTop; name: tip.iconName; size: 18; color: AppTheme.primary }
            Label {
                Layout.fillWidth: true
                text: tip.heading
                color: AppTheme.primary
                font.pixelSize: AppTheme.fontBody
                font.bold: true
                wrapMode: Text.Wrap
            }
        }
        Label {
            Layout.fillWidth: true
            text: tip.body
            color: AppTheme.textSecondary
            font.pixelSize: AppTheme.fontCaption + 1
            wrapMode: Text.Wrap
        }
    }
}
