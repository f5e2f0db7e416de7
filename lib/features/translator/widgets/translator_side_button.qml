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

    // Whether the sweep may turn: shown (a page pushed over this one hides it) in the
    // active window, not minimised.
    readonly property bool sweeping: visible && Window.active && Window.visibility !== Window.Minimized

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
        // Painted once; the turn is the item's rotation, so a frame of it repaints nothing.
        Canvas {
            id: sweep
            anchors.fill: parent
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const r = width / 2
                const g = ctx.createConicalGradient(r, r, 0)
                g.addColorStop(0, AppTheme.alpha(AppTheme.primary, 0.55))
                g.addColorStop(0.25, AppTheme.alpha(AppTheme.primary, 0))
                g.addColorStop(1, AppTheme.alpha(AppTheme.primary, 0))
                ctx.fillStyle = g
                ctx.beginPath()
                ctx.arc(r, r, r - 1, 0, 2 * Math.PI)
                ctx.fill()
            }
            // Every frame of the turn redraws the whole window, so it turns only while
            // someone can be looking: its window active and its page on top. Elsewhere it
            // rests where it stood, still drawn, and goes on from there.
            NumberAnimation on rotation {
                id: sweepTurn
                from: 360; to: 0; duration: 2500; loops: Animation.Infinite
                running: true
                paused: !button.sweeping
            }
        }
    }
    contentItem: Item {
        Icon { anchors.centerIn: parent; name: "translate"; color: AppTheme.primary }
    }
}
