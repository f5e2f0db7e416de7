import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// A project (or a list such as the Trash) as a chip: its emoji icon, or a folder icon
// when it has none, its name, an optional count badge and an optional trailing icon (a
// drop-down arrow unless told otherwise). A highlighted chip is tinted in the accent colour,
// a `coloured` one draws its name in the project's colour on a faint tint of it. Its name shows as a tooltip while the
// pointer is on it (ToolTipHover).
AbstractButton {
    id: chip
    property string name
    property string emoji
    property int count: -1        // below 0: no badge
    property bool highlighted: false
    property bool showArrow: false
    property string arrowIcon: "expand_more"
    property bool coloured: false
    property color projectColor: AppTheme.primary

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: 36
    implicitWidth: row.implicitWidth + 2 * AppTheme.spacingM
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.description: count >= 0 ? String(count) : ""
    Accessible.checkable: true
    Accessible.checked: highlighted
    ToolTipHover { id: toolTipHover; target: chip }
    ToolTip.visible: toolTipHover.shown && name.length > 0
    ToolTip.text: name
    ToolTip.delay: 500

    readonly property color foreground: highlighted ? AppTheme.primary : coloured ? projectColor : AppTheme.textSecondary

    background: Rectangle {
        radius: AppTheme.radiusField
        color: chip.highlighted || chip.coloured ? AppTheme.alpha(chip.projectColor, chip.hovered && !chip.highlighted ? 0.25 : 0.15)
                                : AppTheme.alpha(AppTheme.textPrimary, chip.hovered ? 0.12 : 0.06)
        border.width: chip.highlighted || chip.visualFocus ? 1 : 0
        border.color: chip.visualFocus ? AppTheme.textPrimary : AppTheme.alpha(chip.projectColor, 0.6)
    }
    contentItem: Item {
        RowLayout {
            id: row
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, chip.availableWidth)
            spacing: AppTheme.spacingS
            EmojiText {
                visible: chip.emoji.length > 0
                text: chip.emoji
                size: 16
            }
            Icon {
                visible: chip.emoji.length === 0
                name: "folder_open"
                size: 18
                color: chip.foreground
            }
            Label {
                Layout.fillWidth: true
                text: chip.name
                color: chip.foreground
                font.pixelSize: AppTheme.fontBody
                font.weight: chip.highlighted ? Font.DemiBold : Font.Normal
                elide: Text.ElideRight
            }
            Rectangle {
                visible: chip.count >= 0
                implicitWidth: Math.max(20, badge.implicitWidth + 10)
                implicitHeight: 18
                radius: 9
                color: AppTheme.alpha(chip.highlighted ? AppTheme.primary : AppTheme.textPrimary, 0.18)
                Label {
                    id: badge
                    anchors.centerIn: parent
                    text: String(chip.count)
                    color: chip.foreground
                    font.pixelSize: 11
                }
            }
            Icon {
                objectName: "projectChipTrailingIcon"
                visible: chip.showArrow
                name: chip.arrowIcon
                size: chip.arrowIcon === "expand_more" ? 18 : 14
                color: chip.foreground
            }
        }
    }
}
