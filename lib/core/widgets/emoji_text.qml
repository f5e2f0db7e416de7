import QtQuick
import Quillora

// An emoji (a project's or a writing style's icon), drawn in colour: emoji with a
// variation selector would otherwise fall back to a black glyph of a text font.
Text {
    property int size: AppTheme.fontHeading
    font.family: AppTheme.emojiFont
    font.pixelSize: size
    color: AppTheme.textPrimary
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
