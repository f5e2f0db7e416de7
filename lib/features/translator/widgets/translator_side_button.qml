import QtQuick
import QtQuick.Controls
import Quillora

// The round way into the interpreter: a translate icon in a thin ring with a soft glow,
// over which a sweep of light turns once every 2.5 s.
AbstractButton {
    id: button
    implicitWidth: 56
    implicitHeight: 56
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: l10n.t.translatorTitle
    ToolTip.visible: hovered
    ToolTip.text: l10n.t.translatorTitle
    ToolTip.delay: 500

    background: Item {
        Rectangle {
            anchors.centerIn: parent
            width: parent.width + 8
            height: width
            radius: width / 2
            color: AppTheme.glowColor(AppTheme.primary)
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: button.pressed ? AppTheme.alpha(AppTheme.primary, 0.3) : AppTheme.surface
            border.width: button.visualFocus ? 2 : 1
            border.color: AppTheme.alpha(AppTheme.primary, 0.7)
        }
        Canvas {
            id: sweep
            anchors.fill: parent
            property real angle: 0
            onAngleChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const r = width / 2
                const g = ctx.createConicalGradient(r, r, angle)
                g.addColorStop(0, AppTheme.alpha(AppTheme.primary, 0.55))
                g.addColorStop(0.25, AppTheme.alpha(AppTheme.primary, 0))
                g.addColorStop(1, AppTheme.alpha(AppTheme.primary, 0))
                ctx.fillStyle = g
                ctx.beginPath()
                ctx.arc(r, r, r - 1, 0, 2 * Math.PI)
                ctx.fill()
            }
            NumberAnimation on angle {
                from: 0; to: 2 * Math.PI; duration: 2500; loops: Animation.Infinite
                running: button.visible
            }
        }
    }
    contentItem: Item {
        Icon { anchors.centerIn: parent; name: "translate"; color: AppTheme.primary }
    }
}
