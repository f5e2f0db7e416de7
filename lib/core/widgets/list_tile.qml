import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// A row of a list or menu: a leading icon, a title with an optional subtitle, and
// trailing content (children of the tile go to its right end).
ItemDelegate {
    id: tile
    property string iconName
    property color iconColor: AppTheme.textSecondary
    property string title
    property string subtitle
    property bool destructive: false
    default property alias trailing: trailingRow.data

    implicitHeight: Math.max(subtitle.length > 0 ? 64 : 48, row.implicitHeight + 2 * AppTheme.spacingS)
    leftPadding: AppTheme.spacingL
    rightPadding: AppTheme.spacingL
    Accessible.name: subtitle.length > 0 ? title + ", " + subtitle : title

    contentItem: RowLayout {
        id: row
        spacing: AppTheme.spacingL
        Icon {
            visible: tile.iconName.length > 0
            name: tile.iconName
            color: tile.destructive ? AppTheme.error : tile.iconColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: tile.title
                color: tile.destructive ? AppTheme.error : AppTheme.textPrimary
                font.pixelSize: AppTheme.fontBody
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                visible: tile.subtitle.length > 0
                text: tile.subtitle
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.fontCaption
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
        }
        Row {
            id: trailingRow
            Layout.alignment: Qt.AlignVCenter
            spacing: AppTheme.spacingS
        }
    }
}
