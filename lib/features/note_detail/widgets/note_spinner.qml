import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Quillora

// The small spinner of the note page's busy rows, drawn at its whole size: the style's
// padding would shrink an 18 px spinner to a dot. `color` is the accent unless told.
BusyIndicator {
    property color color: AppTheme.primary
    padding: 0
    implicitWidth: 18
    implicitHeight: 18
    Material.accent: color
}
