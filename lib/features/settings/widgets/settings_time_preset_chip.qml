import QtQuick
import QtQuick.Controls
import Quillora

// A small choice among presets, drawn selected when its value is the current one.
AbstractButton {
    id: chip
    property string label
    property int value
    property int currentValue
    readonly property bool selected: value === currentValue

    implicitWidth: text.implicitWidth + 2 * AppTheme.spacingM
    implicitHeight: 32
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.RadioButton
    Accessible.name: label
    Accessible.checked: selected
    background: Rectangle {
        radius: AppTheme.radiusField
        color: chip.selected ? AppTheme.alpha(AppTheme.primary, 0.2) : AppTheme.surface
        border.width: chip.visualFocus ? 2 : 1
        border.color: chip.selected ? AppTheme.primary : AppTheme.alpha(AppTheme.textPrimary, 0.12)
    }
    contentItem: Label {
        id: text
        text: chip.label
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: chip.selected ? AppTheme.primary : AppTheme.textSecondary
        font.pixelSize: AppTheme.fontCaption
    }
}
