import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// A setting that is on or off: title, optional subtitle and a switch. A click anywhere
// on the row asks for the flip: `changeRequested` carries the new value; the owner
// stores it and binds `checked` to its state, so the tile never shows what was not kept.
ItemDelegate {
    id: tile
    property string iconName
    property string title
    property string subtitle
    signal changeRequested(bool checked)

    implicitHeight: Math.max(subtitle.length > 0 ? 64 : 48, row.implicitHeight + 2 * AppTheme.spacingS)
    leftPadding: AppTheme.spacingL
    rightPadding: AppTheme.spacingS
    Accessible.role: Accessible.CheckBox
    Accessible.name: title
    Accessible.checkable: true
    Accessible.checked: checked
    checkable: false
    onClicked: changeRequested(!checked)

    contentItem: RowLayout {
        id: row
        spacing: AppTheme.spacingL
        Icon {
            visible: tile.iconName.length > 0
            name: tile.iconName
            color: AppTheme.textSecondary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: tile.title
                color: AppTheme.textPrimary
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
        Switch {
            objectName: tile.objectName.length > 0 ? tile.objectName + "_switch" : ""
            checked: tile.checked
            focusPolicy: Qt.NoFocus
            Accessible.ignored: true
            onToggled: { checked = Qt.binding(() => tile.checked); tile.changeRequested(!tile.checked) }
        }
    }
}
