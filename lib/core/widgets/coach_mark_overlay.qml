import QtQuick
import QtQuick.Controls
import Quillora

// A one-time hint beside a control: the child is always shown; the bubble fades in over
// it, stretched across the child's width, its far edge `controller.offset` pixels beyond
// the child's bottom (or top) edge. `controller` is a CoachMarkOverlayController (none: the
// child alone); a tap anywhere on the bubble dismisses it.
Item {
    id: overlay
    objectName: "coachMarkOverlay"
    required property var controller
    readonly property bool shown: controller ? controller.visible : false
    readonly property bool below: controller ? controller.below : true
    readonly property int offset: controller ? controller.offset : 0
    default property alias content: holder.data
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }

    Rectangle {
        id: bubble
        objectName: "coachMarkBubble"
        z: 1
        width: overlay.width
        height: row.implicitHeight + 24
        y: overlay.below ? overlay.height + overlay.offset - height : -overlay.offset
        radius: 12
        color: AppTheme.primary
        opacity: overlay.shown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: overlay.controller ? overlay.controller.fadeMs : 0; easing.type: Easing.InQuad }
        }

        // The soft glow of the bubble's own colour.
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.margins: -6
            radius: parent.radius + 6
            color: AppTheme.transparent
            border.width: 6
            border.color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.35)
        }

        Row {
            id: row
            anchors.centerIn: parent
            width: parent.width - 24
            spacing: 8
            Label {
                objectName: "coachMarkMessage"
                width: row.width - close.width - row.spacing
                text: overlay.controller ? overlay.controller.message : ""
                color: AppTheme.onPrimary
                wrapMode: Text.WordWrap
            }
            Label {
                id: close
                text: "\u2715"
                color: AppTheme.onPrimary
            }
        }

        MouseArea {
            anchors.fill: parent
            enabled: overlay.shown
            onClicked: overlay.controller.dismiss()
        }
    }
}
