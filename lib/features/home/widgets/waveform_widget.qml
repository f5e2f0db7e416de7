import QtQuick
import Quillora

// The playback strip of a note card: 20 bars of fixed heights; the bars up to the
// playback position are in the accent colour, the rest faint white.
Item {
    id: strip
    property real progress: 0
    property bool playing: false
    readonly property var heights: [0.3, 0.6, 0.4, 0.8, 0.5, 0.7, 0.3, 0.9, 0.4, 0.6,
                                    0.5, 0.7, 0.4, 0.8, 0.3, 0.6, 0.5, 0.7, 0.4, 0.6]
    implicitHeight: 24
    Accessible.ignored: true

    Repeater {
        model: strip.heights.length
        Rectangle {
            required property int index
            readonly property real centre: (index + 0.5) * strip.width / strip.heights.length
            objectName: "waveformBar" + index
            x: centre - 1
            width: 2
            height: strip.height * strip.heights[index]
            y: (strip.height - height) / 2
            radius: 1
            color: centre <= strip.width * strip.progress ? AppTheme.primary : AppTheme.alpha(AppTheme.textPrimary, 0.24)
        }
    }
}
