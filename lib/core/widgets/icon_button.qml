import QtQuick
import QtQuick.Controls
import Quillora

// A round button showing one icon, with a tooltip that also names it for assistive
// technology. `iconName` is a Material Icons ligature name. The tooltip shows while the
// pointer is on the button and gives way once the button is pressed (ToolTipHover).
AbstractButton {
    id: button
    property string iconName
    property string toolTip
    property color iconColor: AppTheme.textPrimary
    property int iconSize: AppTheme.iconSize
    // Draws a filled circle behind the icon (for primary actions).
    property color fill: AppTheme.transparent

    implicitWidth: iconSize + 16
    implicitHeight: iconSize + 16
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: toolTip
    ToolTipHover { id: toolTipHover; target: button }
    ToolTip.visible: toolTipHover.shown && toolTip.length > 0
    ToolTip.text: toolTip
    ToolTip.delay: 500

    background: Rectangle {
        radius: width / 2
        color: button.pressed ? AppTheme.alpha(AppTheme.textPrimary, 0.16)
                              : button.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.08) : button.fill
        border.width: button.visualFocus ? 2 : 0
        border.color: AppTheme.primary
    }
    contentItem: Icon {
        name: button.iconName
        size: button.iconSize
        color: button.enabled ? button.iconColor : AppTheme.textMuted
    }
}
