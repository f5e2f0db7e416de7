import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// A tag as a small rounded chip: "#name" tinted with the tag's colour (the accent when
// it has none); selected chips are filled. With `removable`, a close mark follows.
AbstractButton {
    id: chip
    property string name
    property color tagColor: AppTheme.primary
    property bool selected: false
    property bool removable: false
    property string removeToolTip: l10n.t.clear
    signal removeClicked()

    checkable: false
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: 28
    implicitWidth: content.implicitWidth + 2 * AppTheme.spacingM
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.checkable: true
    Accessible.checked: selected

    background: Rectangle {
        radius: AppTheme.radiusField
        color: AppTheme.alpha(chip.tagColor, chip.selected ? 0.35 : (chip.hovered ? 0.22 : 0.15))
        border.width: chip.selected || chip.visualFocus ? 1.5 : 1
        border.color: AppTheme.alpha(chip.tagColor, chip.selected || chip.visualFocus ? 1 : 0.5)
    }
    contentItem: Item {
        RowLayout {
            id: content
            anchors.centerIn: parent
            width: Math.min(implicitWidth, chip.availableWidth)
            spacing: AppTheme.spacingXs
            Label {
                Layout.fillWidth: true
                text: "#" + chip.name
                color: AppTheme.textPrimary
                font.pixelSize: AppTheme.fontCaption
                font.weight: chip.selected ? Font.DemiBold : Font.Normal
                elide: Text.ElideRight
            }
            Icon {
                visible: chip.removable
                name: "close"
                size: 14
                color: AppTheme.textSecondary
                TapHandler { onTapped: chip.removeClicked() }
                ToolTip.visible: chip.removable && chip.hovered
                ToolTip.text: chip.removeToolTip
            }
        }
    }
}
