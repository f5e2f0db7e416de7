import QtQuick
import QtQuick.Controls
import Quillora

// The big round record button: a microphone at rest, a stop square while recording,
// red and pulsing then, with a glow of its state's colour.
AbstractButton {
    id: button
    objectName: "recordButton"
    property bool recording: false
    property real pulse: 1.0
    property int size: 160

    implicitWidth: size
    implicitHeight: size
    scale: recording ? pulse : 1.0
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: recording ? l10n.t.recording : l10n.t.tapToRecord
    Accessible.checkable: true
    Accessible.checked: recording
    ToolTip.visible: hovered
    ToolTip.text: Accessible.name

    background: Item {
        // The glow: a soft ring of the state's colour around the circle.
        Rectangle {
            anchors.centerIn: parent
            readonly property int spread: button.recording ? 10 : 5
            width: parent.width + 2 * spread
            height: width
            radius: width / 2
            color: AppTheme.glowColor(button.recording ? AppTheme.recording : AppTheme.primary)
        }
        Canvas {
            id: face
            anchors.fill: parent
            property bool recording: button.recording
            onRecordingChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                const r = width / 2
                ctx.reset()
                const colours = button.recording ? AppTheme.recordingGradient : AppTheme.idleGradient
                const g = ctx.createRadialGradient(r, r, 0, r, r, r)
                g.addColorStop(0, colours[0])
                g.addColorStop(1, colours[1])
                ctx.fillStyle = g
                ctx.beginPath()
                ctx.arc(r, r, r - 1.5, 0, 2 * Math.PI)
                ctx.fill()
                ctx.lineWidth = 3
                ctx.strokeStyle = button.recording ? AppTheme.recording : AppTheme.primary
                ctx.stroke()
            }
        }
    }
    contentItem: Item {
        Rectangle {
            anchors.centerIn: parent
            visible: button.recording
            width: button.size * 0.3
            height: width
            radius: width * 0.15
            color: AppTheme.textPrimary
        }
        Icon {
            anchors.centerIn: parent
            visible: !button.recording
            name: "mic"
            size: button.size * 0.4
            color: AppTheme.textPrimary
        }
    }
}
