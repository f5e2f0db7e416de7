import QtQuick
import Quillora

// One glyph of the Material Icons font, chosen by its ligature name ("mic", "lock").
// The item is a square of `size`; a name the font has no ligature for spells itself out
// wider than the square, which the screenshot checks catch as a clipped text.
Item {
    id: icon
    property string name
    property int size: AppTheme.iconSize
    property alias color: glyph.color
    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Text {
        id: glyph
        anchors.fill: parent
        text: icon.name
        color: AppTheme.textPrimary
        font.family: AppTheme.iconFont
        font.pixelSize: icon.size
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
}
