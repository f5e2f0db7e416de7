import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// A tag as a small rounded chip tinted with the tag's colour: its name in that colour
// and, with `removable`, a close mark after it that emits `removeClicked`. `tappable`
// chips answer a click on the rest of the chip with `clicked`; the others only show the
// tag. `compact` is the smaller size used inside dialogs.
AbstractButton {
    id: chip
    property string name
    property color tagColor: AppTheme.primary
    property bool removable: false
    property bool tappable: false
    property bool compact: false
    property string removeToolTip: l10n.t.removeTag
    signal removeClicked()

    readonly property int textSize: compact ? 12 : 13
    readonly property int closeSize: compact ? 14 : 16

    hoverEnabled: true
    focusPolicy: tappable || removable ? Qt.StrongFocus : Qt.NoFocus
    leftPadding: compact ? 8 : 12
    rightPadding: leftPadding
    topPadding: compact ? 4 : 6
    bottomPadding: topPadding
    implicitWidth: leftPadding + rightPadding + content.implicitWidth
    implicitHeight: topPadding + bottomPadding + content.implicitHeight
    Keys.onDeletePressed: if (removable) removeClicked()
    Accessible.role: tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: name
    ToolTip.visible: hovered && !closeArea.containsMouse && name.length > 0
    ToolTip.text: name
    ToolTip.delay: 500

    background: Rectangle {
        radius: AppTheme.radiusField
        color: AppTheme.alpha(chip.tagColor, chip.tappable && chip.down ? 0.3 : (chip.tappable && chip.hovered ? 0.22 : 0.15))
        border.width: 1
        border.color: AppTheme.alpha(chip.tagColor, chip.visualFocus ? 1 : 0.3)
    }
    contentItem: RowLayout {
        id: content
        spacing: 4
        Label {
            Layout.fillWidth: true
            text: chip.name
            color: chip.tagColor
            font.pixelSize: chip.textSize
            font.weight: Font.Medium
            elide: Text.ElideRight
        }
        Icon {
            id: closeMark
            objectName: chip.objectName.length > 0 ? chip.objectName + "_remove" : ""
            visible: chip.removable
            name: "close"
            size: chip.closeSize
            color: AppTheme.alpha(chip.tagColor, 0.7)
            Accessible.ignored: false
            Accessible.role: Accessible.Button
            Accessible.name: chip.removeToolTip
            // Takes the press itself, so that removing never also taps the chip.
            MouseArea {
                id: closeArea
                anchors.fill: parent
                anchors.margins: -2
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: chip.removeClicked()
            }
            ToolTip.visible: chip.removable && closeArea.containsMouse
            ToolTip.text: chip.removeToolTip
        }
    }
}
